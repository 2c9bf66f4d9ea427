// Runs tiplow-headless on a script and keeps its JSON events, for the end-to-end tests.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace e2e {

struct ScriptRun {
    std::vector<nlohmann::json> events;
    int status = -1;

    // Events named `ev` with every field of `fields`, among events [from, to).
    [[nodiscard]] std::vector<nlohmann::json> find(
        const std::string& ev, const nlohmann::json& fields = nlohmann::json::object(),
        std::size_t from = 0, std::size_t to = SIZE_MAX) const {
        std::vector<nlohmann::json> out;
        for (std::size_t i = from; i < events.size() && i < to; ++i) {
            const nlohmann::json& e = events[i];
            if (e.value("ev", "") != ev) continue;
            bool ok = true;
            for (auto it = fields.begin(); it != fields.end() && ok; ++it)
                ok = e.contains(it.key()) && e[it.key()] == it.value();
            if (ok) out.push_back(e);
        }
        return out;
    }
    // Index of the event that opened the scene whose layer is `name`; events.size() if none.
    [[nodiscard]] std::size_t sceneOpened(const std::string& name) const {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].value("ev", "") == "scene" && events[i].value("name", "") == name)
                return i;
        return events.size();
    }
    // The node events of the k-th dump (a dump is a run of consecutive node events).
    [[nodiscard]] std::vector<nlohmann::json> dump(int k) const {
        std::vector<nlohmann::json> nodes;
        int seen = -1;
        bool inDump = false;
        for (const nlohmann::json& e : events) {
            const bool node = e.value("ev", "") == "node";
            if (node && !inDump) ++seen;
            inDump = node;
            if (node && seen == k) nodes.push_back(e);
        }
        return nodes;
    }
};

// Standard error is dropped: the runner keeps its own diagnostics there.
inline ScriptRun runScript(const std::filesystem::path& runner,
                           const std::filesystem::path& script) {
    ScriptRun run;
    // Built by appending: g++ 12 at -O2 misreads "literal" + std::string&& as an overlapping copy.
    std::string command = "'";
    command.append(runner.string())
        .append("' --script '")
        .append(script.string())
        .append("' 2>/dev/null");
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string out;
    std::array<char, 65536> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    run.status = ::pclose(pipe);
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        nlohmann::json e = nlohmann::json::parse(out.substr(start, end - start), nullptr, false);
        if (!e.is_discarded()) run.events.push_back(std::move(e));
    }
    return run;
}

}  // namespace e2e
