// The look-book's folder: capacity, files it cannot use, and writes the folder refuses.
#include "engine/overlay/LookBook.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using tiplow::LookBook;

// A 4 x 2 picture whose first pixel carries `mark`, so each photo can be told apart.
std::vector<std::uint8_t> picture(std::uint8_t mark) {
    std::vector<std::uint8_t> rgba(4 * 2 * 4, 200);
    rgba[0] = mark;
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> photoFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class LookBookFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tiplow-looks-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }
    fs::path folder_;
};

TEST_F(LookBookFolder, TheSixtyFirstPhotoDropsTheOldestOnDiskAndInMemory) {
    LookBook book(folder_.string());
    book.load();
    for (int i = 1; i <= 61; ++i) ASSERT_TRUE(book.add(4, 2, picture(std::uint8_t(i))));
    ASSERT_EQ(book.count(), 60u);
    EXPECT_EQ(book.photos().front().rgba[0], 2);   // the first photo left
    EXPECT_EQ(book.photos().back().rgba[0], 61);
    const auto files = photoFiles(folder_);
    ASSERT_EQ(files.size(), 60u);
    EXPECT_EQ(files.front(), LookBook::fileName(2));
    EXPECT_EQ(files.back(), LookBook::fileName(61));

    // Read back by a new start: the same photos, in the same order, and numbering goes on.
    LookBook again(folder_.string());
    again.load();
    ASSERT_EQ(again.count(), 60u);
    for (std::size_t i = 0; i < 60; ++i) EXPECT_EQ(again.photos()[i].rgba, book.photos()[i].rgba) << i;
    ASSERT_TRUE(again.add(4, 2, picture(62)));
    EXPECT_EQ(again.photos().back().number, 62u);
    EXPECT_EQ(again.photos().front().rgba[0], 3);
}

TEST_F(LookBookFolder, AScannedBookAddsAndDropsBeforeItIsEverDecoded) {
    {
        LookBook book(folder_.string());
        book.load();
        for (int i = 1; i <= 60; ++i) ASSERT_TRUE(book.add(4, 2, picture(std::uint8_t(i))));
    }
    LookBook book(folder_.string());
    book.scan();
    EXPECT_FALSE(book.isLoaded());
    ASSERT_EQ(book.count(), 60u);
    EXPECT_TRUE(book.photos().front().rgba.empty());
    ASSERT_TRUE(book.add(4, 2, picture(61)));
    EXPECT_EQ(book.count(), 60u);
    EXPECT_FALSE(fs::exists(folder_ / LookBook::fileName(1)));
    book.load();
    ASSERT_EQ(book.count(), 60u);
    EXPECT_EQ(book.photos().front().rgba[0], 2);
    EXPECT_EQ(book.photos().back().rgba[0], 61);
}

TEST_F(LookBookFolder, DamagedForeignAndCutFilesAreSkippedAndTheOthersKept) {
    {
        LookBook book(folder_.string());
        book.load();
        for (int i = 1; i <= 3; ++i) ASSERT_TRUE(book.add(4, 2, picture(std::uint8_t(i))));
    }
    const std::string good = [&] {
        std::ifstream in(folder_ / LookBook::fileName(2), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"look-00000004.png", good.substr(0, good.size() / 2)},        // cut by a kill mid-copy
        {"look-00000005.png", "GIF89a not a png at all"},              // foreign content, our name
        {"look-00000006.png", ""},                                     // empty
        {"look-00000007.png", good.substr(0, 8) + std::string(64, '\xff')},  // PNG signature, junk
        {"holiday.png", good},                                         // a parent's own file
        {"look-0000000x.png", good},                                   // not one of our names
    };
    for (const Case& c : cases) writeBytes(folder_ / c.name, c.bytes);
    // A write a kill cut short: its game (a child that has ended) runs no more.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const std::string cut = ".look-" + std::to_string(ended) + ".tmp";
    writeBytes(folder_ / cut, good.substr(0, 10));
    // Another running game's write (the parent process stands for it): not ours to remove.
    const std::string going = ".look-" + std::to_string(::getppid()) + ".tmp";
    writeBytes(folder_ / going, good.substr(0, 10));

    LookBook book(folder_.string());
    book.load();
    ASSERT_EQ(book.count(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(book.photos()[i].rgba[0], i + 1);
    EXPECT_FALSE(fs::exists(folder_ / cut));
    EXPECT_TRUE(fs::exists(folder_ / going));
    fs::remove(folder_ / going);
    EXPECT_TRUE(fs::exists(folder_ / "holiday.png"));  // never ours to remove
    // A new photo is numbered past every file of ours, readable or not: none is overwritten.
    ASSERT_TRUE(book.add(4, 2, picture(9)));
    EXPECT_EQ(book.photos().back().number, 8u);

    ASSERT_TRUE(book.removeAll());
    EXPECT_EQ(book.count(), 0u);
    EXPECT_EQ(photoFiles(folder_), (std::vector<std::string>{"holiday.png", "look-0000000x.png"}));
}

TEST_F(LookBookFolder, ARefusedWriteLosesThatPhotoOnly) {
    LookBook book(folder_.string());
    book.load();
    ASSERT_TRUE(book.add(4, 2, picture(1)));
    const auto before = photoFiles(folder_);

    struct Refusal {
        const char* what;
        bool needsPermissions;  // root writes into a read-only folder anyway
        void (*make)(const fs::path& folder);
        void (*undo)(const fs::path& folder);
    };
    const Refusal refusals[] = {
        {"read-only folder", true,
         [](const fs::path& f) { fs::permissions(f, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove); },
         [](const fs::path& f) { fs::permissions(f, fs::perms::owner_all, fs::perm_options::add); }},
    };
    for (const Refusal& r : refusals) {
        if (r.needsPermissions && ::geteuid() == 0) continue;
        r.make(folder_);
        EXPECT_FALSE(book.add(4, 2, picture(2))) << r.what;
        r.undo(folder_);
        EXPECT_EQ(book.count(), 1u) << r.what;
        EXPECT_EQ(photoFiles(folder_), before) << r.what;
    }

    // Full disk: the folder is a place nothing can be written (under a plain file).
    LookBook nowhere((folder_ / LookBook::fileName(1) / "looks").string());
    nowhere.load();
    EXPECT_FALSE(nowhere.add(4, 2, picture(3)));
    EXPECT_EQ(nowhere.count(), 0u);

    // The book goes on: the next photo is kept, the first is untouched.
    ASSERT_TRUE(book.add(4, 2, picture(4)));
    LookBook again(folder_.string());
    again.load();
    ASSERT_EQ(again.count(), 2u);
    EXPECT_EQ(again.photos()[0].rgba[0], 1);
    EXPECT_EQ(again.photos()[1].rgba[0], 4);
}

TEST(LookBookNames, OnlyOurPatternIsOurs) {
    struct Case {
        const char* name;
        bool ours;
        std::uint64_t number;
    };
    const Case cases[] = {
        {"look-00000001.png", true, 1}, {"look-12345678.png", true, 12345678}, {"look-00000000.png", false, 0},
        {"look-0000001.png", false, 0}, {"look-00000001.PNG", false, 0},       {"look-0000000a.png", false, 0},
        {".look-1.tmp", false, 0},      {"x-look-00000001.png", false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t n = 0;
        EXPECT_EQ(LookBook::parseFileName(c.name, n), c.ours) << c.name;
        if (c.ours) {
            EXPECT_EQ(n, c.number) << c.name;
        }
    }
    EXPECT_EQ(LookBook::fileName(42), "look-00000042.png");
}

}  // namespace
