// A misbehaving HTTP server on 127.0.0.1 for the analytics fault tests: one mode per way an
// endpoint can fail a client.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gametest {

class FaultHttpServer {
public:
    enum class Mode {
        Refuse,           // nothing listens on the port
        Hang,             // reads the request, never answers, keeps the connection open
        ServerError,      // 500 with a short body
        RedirectForever,  // 302 to another path of itself, every time
        Garbage,          // bytes that are not HTTP, then closes
        HugeBody,         // 200 announcing and sending 100 MB
        HugeChunked,      // 200 sending 100 MB in chunks, with no length announced
    };
    static constexpr long long kHugeBytes = 100LL * 1024 * 1024;

    explicit FaultHttpServer(Mode mode);
    ~FaultHttpServer();
    FaultHttpServer(const FaultHttpServer&) = delete;
    FaultHttpServer& operator=(const FaultHttpServer&) = delete;

    // "http://127.0.0.1:PORT"
    [[nodiscard]] std::string endpoint() const;
    // Requests read in full so far.
    [[nodiscard]] int requests() const { return requests_; }
    // Body bytes the client took before it hung up, over all connections.
    [[nodiscard]] long long bodyBytesSent() const { return bodyBytesSent_; }

private:
    void acceptLoop();
    void serve(int fd);
    bool send(int fd, const char* data, std::size_t size);

    Mode mode_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::atomic<long long> bodyBytesSent_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> handlers_;
};

}  // namespace gametest
