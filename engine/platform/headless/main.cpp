// tiplow-headless: plays the game with a virtual clock from a script, reporting JSON lines.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>

#include "engine/platform/headless/HeadlessRunner.h"

namespace {

// Writes straight to a file descriptor.
class FdBuffer : public std::streambuf {
public:
    // The descriptor is borrowed: nothing here closes it.
    explicit FdBuffer(int fd) : fd_(fd) {}

protected:
    // No put area is ever set, so a character put on its own comes straight here. An eof argument
    // carries no character and counts as success.
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        const char ch = char(c);
        return write(fd_, &ch, 1) == 1 ? c : traits_type::eof();
    }
    // write may take only part of the bytes, so the loop goes on from where it stopped. On an
    // error or a zero the short count tells the stream that output failed.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::streamsize done = 0;
        while (done < n) {
            const ssize_t w = write(fd_, s + done, std::size_t(n - done));
            if (w <= 0) break;
            done += w;
        }
        return done;
    }

private:
    int fd_;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace tiplow::headless;
    // Standard output carries the JSON lines alone: whatever else the game prints there goes
    // to standard error instead.
    std::fflush(stdout);
    // The copy has to be made before dup2 replaces standard output, or the way to the original
    // would be lost.
    const int jsonFd = dup(STDOUT_FILENO);
    if (jsonFd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;
    FdBuffer jsonBuffer(jsonFd);
    std::ostream json(&jsonBuffer);

    Options options;
    std::string error;
    JsonLineSink errors(json);
    bool help = false;
    if (!parseOptions(argc, argv, options, error, help)) {
        errors.emit({{"ev", "error"}, {"line", 0}, {"text", error}});
        return 2;
    }
    if (help) {
        json << usage();
        json.flush();
        return 0;
    }
    std::stringstream text;
    if (options.scriptFile.empty()) {
        text << std::cin.rdbuf();
    } else {
        std::ifstream in(options.scriptFile, std::ios::binary);
        if (!in) {
            errors.emit({{"ev", "error"}, {"line", 0}, {"text", "cannot read script: " + options.scriptFile}});
            return 2;
        }
        text << in.rdbuf();
    }
    // The whole script is checked before a runner exists, so a mistake on the last line stops the
    // run before its first command.
    const Script script = parseScript(text.str());
    if (script.error) {
        errors.emit({{"ev", "error"}, {"line", script.error->line}, {"text", script.error->text}});
        return 2;
    }
    HeadlessRunner runner(options, json);
    if (!runner.start(tiplow::createApplication())) return 1;
    return runner.run(script);
}
