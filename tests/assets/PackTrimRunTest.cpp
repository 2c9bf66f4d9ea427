// The pack's visible-rectangle marks change what is drawn and kept, never what the game does or
// shows: the same play through every room on the pack and on a copy with its marks stripped
// gives byte-identical event logs (node dumps included) and identical screenshots.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Texture.h"
#include "engine/platform/headless/HeadlessRunner.h"

namespace tiplow {
namespace {

namespace fs = std::filesystem;

// Title, chooser, then each room in the use the render benchmarks measure, a dump and a shot in
// each, the back key between them.
std::string playScript(const fs::path& shots) {
    auto shot = [&](const char* name) { return "shot " + (shots / name).string() + "\n"; };
    return "wait 3.0\ntap 262 464\nwait 1.5\n"
           "tap 384 821\nwait 4.5\ndown 647.5 251.3\nwait 1.1\nmove 384 560\nwait 1.0\ndump\n" + shot("spa.png") +
           "up 384 560\nback\nwait 1.5\n"
           "tap 200 550\nwait 3.5\ntap 384 500\nwait 0.7\ntap 183.38 216.34\nwait 1.5\n"
           "drag 715 600 715 450 10\nwait 0.3\ndump\n" + shot("makeup.png") + "back\nwait 1.5\n"
           "tap 384 212\nwait 1.5\ntap 72.6 409.9\nwait 1.0\ndump\n" + shot("dressup.png") + "back\nwait 1.5\n"
           "tap 600 550\nwait 1.5\ntap 736 199\nwait 0.5\ntap 645 175\nwait 0.5\n"
           "drag 300 700 340 650 12\nwait 0.5\ndump\n" + shot("salon.png");
}

std::string play(const std::string& pack, const fs::path& shots) {
    fs::create_directories(shots);
    headless::Options options;
    options.launch.packDir = pack;
    std::ostringstream out;
    headless::HeadlessRunner runner(options, out);
    EXPECT_TRUE(runner.start(createApplication()));
    EXPECT_EQ(runner.run(headless::parseScript(playScript(shots))), 0);
    return out.str();
}

// The PNG without its "opAq" chunk.
std::vector<std::uint8_t> unmarked(const std::vector<std::uint8_t>& png) {
    if (png.size() < 8) return png;
    std::vector<std::uint8_t> out(png.begin(), png.begin() + 8);
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                                   std::size_t(png[at + 2]) << 8 | png[at + 3];
        const std::size_t end = std::min(png.size(), at + 12 + length);
        if (std::memcmp(&png[at + 4], "opAq", 4) != 0) out.insert(out.end(), png.begin() + std::ptrdiff_t(at), png.begin() + std::ptrdiff_t(end));
        at = end;
    }
    return out;
}

TEST(PackTrimRun, MarksChangeNoEventNodeOrPixelOfAPlayThroughEveryRoom) {
    const fs::path root = fs::path(::testing::TempDir()) /
                          ("tiplow-trim-run-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    const fs::path whole = root / "pack";
    fs::create_directories(whole);
    std::size_t marked = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(TIPLOW_ASSET_DIR)) {
        if (!e.is_regular_file()) continue;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(readFileBytes(e.path().string(), bytes));
        const std::vector<std::uint8_t> plain = e.path().extension() == ".png" ? unmarked(bytes) : bytes;
        marked += plain.size() != bytes.size();
        std::ofstream(whole / e.path().filename(), std::ios::binary)
            .write(reinterpret_cast<const char*>(plain.data()), std::streamsize(plain.size()));
    }
    ASSERT_GT(marked, 500u) << "the pack's pictures carry no marks";

    const std::string trimmedLog = play(TIPLOW_ASSET_DIR, root / "trimmed");
    const std::string wholeLog = play(whole.string(), root / "whole");
    // Shot events name their files; those differ by folder only.
    auto sameFolder = [&](std::string log, const fs::path& from) {
        for (std::size_t at; (at = log.find(from.string())) != std::string::npos;) log.replace(at, from.string().size(), "SHOTS");
        return log;
    };
    EXPECT_GT(std::count(trimmedLog.begin(), trimmedLog.end(), '\n'), 400);
    EXPECT_EQ(sameFolder(trimmedLog, root / "trimmed"), sameFolder(wholeLog, root / "whole"));
    for (const char* shot : {"spa.png", "makeup.png", "dressup.png", "salon.png"}) {
        std::vector<std::uint8_t> a, b;
        ASSERT_TRUE(readFileBytes((root / "trimmed" / shot).string(), a)) << shot;
        ASSERT_TRUE(readFileBytes((root / "whole" / shot).string(), b)) << shot;
        const RefPtr<Texture> ta = Texture::decodePng("a", a.data(), a.size()), tb = Texture::decodePng("b", b.data(), b.size());
        ASSERT_TRUE(ta && tb) << shot;
        EXPECT_TRUE(ta->pixels() == tb->pixels()) << shot << " differs";
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace tiplow
