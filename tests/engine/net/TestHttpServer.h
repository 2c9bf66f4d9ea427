// A tiny HTTP server on 127.0.0.1 for the client tests: fixed answers by path, and a path
// that never answers.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tiplow::test {

// Paths: /ok -> 200 "hello", /missing -> 404 "not here", /broken -> 500 "oops",
// /echo -> 200 "<METHOD> <request body>", /slow -> reads the request, never answers;
// /body-at-cap, /body-over-cap -> 200 with kCapBytes and kCapBytes + 1 bytes announced,
// /chunks-over-cap -> 200 with more than kCapBytes in chunks and no length.
class TestHttpServer {
public:
    static constexpr std::size_t kCapBytes = 1000;  // the body cap the client tests set

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string url(const std::string& path) const;
    // Connections accepted, and requests read in full, so far.
    [[nodiscard]] int connections() const { return connections_; }
    [[nodiscard]] int requests() const { return requests_; }

    // A port on 127.0.0.1 that nothing listens on (connecting is refused).
    static int closedPort();

private:
    void acceptLoop();
    void serve(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> requests_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> handlers_;
};

}  // namespace tiplow::test
