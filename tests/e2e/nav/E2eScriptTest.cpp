// Runs every headless script of this folder through tiplow-headless and checks its events
// against the script's .expected file.
//
// A script's lines starting with "#!" give the runner's options: "{ENDPOINT}" stands for a
// recording HTTP server's address, "{COPY:FILE}" for a fresh copy of FILE (relative to this
// folder) that the run may change. Each line of the .expected file is a JSON object that must
// match an event (every field given equal; "t" within one frame), in order, each after the
// previous match; a line starting with "!" names an event that must not occur between the
// previous and the next match (or the end).
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/game/common/RecordingHttpServer.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path kScripts = fs::path(TIPLOW_SOURCE_DIR) / "tests" / "e2e" / "nav";
const fs::path kRunner = fs::path(TIPLOW_BINARY_DIR) / "tiplow-headless";

struct RunResult {
    std::vector<json> events;
    std::vector<std::string> otherLines;  // standard output that is not an event
    int status = -1;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

RunResult runScript(const fs::path& script, const std::string& endpoint) {
    std::string command = shellQuote(kRunner.string()) + " --script " + shellQuote(script.string());
    std::istringstream lines(readFile(script));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("#!", 0) != 0) continue;
        std::string args = line.substr(2);
        for (std::size_t at; (at = args.find("{ENDPOINT}")) != std::string::npos;)
            args.replace(at, 10, endpoint);
        for (std::size_t at; (at = args.find("{COPY:")) != std::string::npos;) {
            const std::size_t end = args.find('}', at);
            const fs::path source = kScripts / args.substr(at + 6, end - at - 6);
            const fs::path copy = fs::temp_directory_path() /
                                  ("tiplow-e2e-" + std::to_string(::getpid()) + "-" + source.filename().string());
            fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
            args.replace(at, end - at + 1, shellQuote(copy.string()));
        }
        command += " " + args;
    }
    RunResult run;
    std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    std::string out;
    std::array<char, 65536> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    run.status = ::pclose(pipe);
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        json event = json::parse(line, nullptr, false);
        if (event.is_object() && event.contains("ev")) {
            run.events.push_back(std::move(event));
        } else {
            run.otherLines.push_back(line);
        }
    }
    return run;
}

bool matches(const json& event, const json& pattern) {
    for (auto it = pattern.begin(); it != pattern.end(); ++it) {
        if (!event.contains(it.key())) return false;
        const json& value = event[it.key()];
        if (it.key() == "t") {
            if (!value.is_number() || std::fabs(value.get<double>() - it.value().get<double>()) > 0.017) return false;
        } else if (value.is_number() && it.value().is_number()) {
            if (std::fabs(value.get<double>() - it.value().get<double>()) > 1e-4) return false;
        } else if (value != it.value()) {
            return false;
        }
    }
    return true;
}

std::vector<fs::path> scripts() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(kScripts))
        if (entry.path().extension() == ".script") found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

class Script : public ::testing::TestWithParam<fs::path> {};

TEST_P(Script, ProducesItsExpectedEvents) {
    const fs::path script = GetParam();
    fs::path expectedPath = script;
    expectedPath.replace_extension(".expected");
    ASSERT_TRUE(fs::exists(expectedPath)) << expectedPath;
    gametest::RecordingHttpServer server(200, "ok");
    const RunResult run = runScript(script, server.endpoint());
    ASSERT_EQ(run.status, 0) << "runner failed";
    for (const json& e : run.events) ASSERT_NE(e["ev"], "error") << e.dump();

    std::istringstream expected(readFile(expectedPath));
    std::size_t next = 0;  // first event not yet consumed
    std::vector<std::pair<json, int>> forbidden;
    int lineNo = 0;
    auto checkForbidden = [&](std::size_t end) {
        for (const auto& [pattern, line] : forbidden)
            for (std::size_t i = next; i < end; ++i)
                EXPECT_FALSE(matches(run.events[i], pattern))
                    << expectedPath.filename() << ":" << line << " forbids " << run.events[i].dump();
        forbidden.clear();
    };
    for (std::string line; std::getline(expected, line);) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        const bool negated = line[0] == '!';
        const json pattern = json::parse(negated ? line.substr(1) : line, nullptr, false);
        ASSERT_TRUE(pattern.is_object()) << expectedPath.filename() << ":" << lineNo << " is not JSON";
        if (negated) {
            forbidden.emplace_back(pattern, lineNo);
            continue;
        }
        std::size_t at = next;
        while (at < run.events.size() && !matches(run.events[at], pattern)) ++at;
        ASSERT_LT(at, run.events.size()) << expectedPath.filename() << ":" << lineNo << " not found after event "
                                         << next << ": " << pattern.dump();
        checkForbidden(at);
        next = at + 1;
    }
    checkForbidden(run.events.size());
}

INSTANTIATE_TEST_SUITE_P(Headless, Script, ::testing::ValuesIn(scripts()),
                         [](const auto& info) { return info.param.stem().string(); });

}  // namespace
