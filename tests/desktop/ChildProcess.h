// A child program with its standard output read line by line under a deadline, for the
// desktop end-to-end tests (POSIX only).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tiplow::test {

class ChildProcess {
public:
    // Runs argv[0] (searched on PATH) with extra "NAME=VALUE" environment entries.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
        fcntl(err_, F_SETFL, O_NONBLOCK);
    }
    ~ChildProcess() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            wait();
        }
        if (out_ >= 0) close(out_);
        if (err_ >= 0) close(err_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] bool started() const { return pid_ > 0; }

    // The next line of standard output, or nothing at end of output or after `seconds`.
    std::optional<std::string> readLine(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const auto nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || out_ < 0) return std::nullopt;
            // Standard error is drained too, so a chatty child never blocks on a full pipe.
            pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
            if (poll(p, err_ >= 0 ? 2 : 1, int(left.count())) <= 0) continue;
            drainErrors();
            if (!(p[0].revents & (POLLIN | POLLHUP))) continue;
            char chunk[4096];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) {
                close(out_);
                out_ = -1;
                if (buffer_.empty()) return std::nullopt;
                buffer_ += '\n';
                continue;
            }
            buffer_.append(chunk, std::size_t(n));
            drainErrors();
        }
    }

    // Everything written to standard error so far.
    const std::string& errors() {
        drainErrors();
        return errors_;
    }

    void signal(int sig) const {
        if (pid_ > 0) kill(pid_, sig);
    }
    [[nodiscard]] bool running() {
        if (pid_ <= 0 || status_) return false;
        int s = 0;
        if (waitpid(pid_, &s, WNOHANG) == pid_) status_ = s;
        return !status_;
    }
    // The exit status (128 + signal when killed).
    int wait() {
        if (!status_ && pid_ > 0) {
            int s = 0;
            while (waitpid(pid_, &s, 0) < 0 && errno == EINTR) {
            }
            status_ = s;
        }
        drainErrors();
        if (!status_) return -1;
        return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : 128 + WTERMSIG(*status_);
    }

private:
    void drainErrors() {
        if (err_ < 0) return;
        char chunk[4096];
        ssize_t n;
        while ((n = read(err_, chunk, sizeof chunk)) > 0) errors_.append(chunk, std::size_t(n));
        if (n == 0) {
            close(err_);
            err_ = -1;
        }
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string buffer_, errors_;
    std::optional<int> status_;
};

// Runs a program to its end; its standard output, or nothing when it failed to start.
inline std::optional<std::string> runToEnd(const std::vector<std::string>& argv, double seconds,
                                           const std::vector<std::string>& env = {}) {
    ChildProcess p(argv, env);
    if (!p.started()) return std::nullopt;
    std::string all;
    while (auto line = p.readLine(seconds)) all += *line + "\n";
    return p.wait() == 0 ? std::optional<std::string>(all) : std::nullopt;
}

// True when `program` is found on PATH.
inline bool onPath(const std::string& program) {
    return std::system(("command -v '" + program + "' >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace tiplow::test
