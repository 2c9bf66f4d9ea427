// tiplow-headless: plays the game with a virtual clock from a script, reporting JSON lines.
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/platform/headless/HeadlessRunner.h"

int main(int argc, char** argv) {
    using namespace tiplow::headless;
    Options options;
    std::string error;
    JsonLineSink errors(std::cout);
    if (!parseOptions(argc, argv, options, error)) {
        errors.emit({{"ev", "error"}, {"line", 0}, {"text", error}});
        return 2;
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
    const Script script = parseScript(text.str());
    if (script.error) {
        errors.emit({{"ev", "error"}, {"line", script.error->line}, {"text", script.error->text}});
        return 2;
    }
    HeadlessRunner runner(options, std::cout);
    if (!runner.start(tiplow::createApplication())) return 1;
    return runner.run(script);
}
