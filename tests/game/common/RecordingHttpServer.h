// A small HTTP server on 127.0.0.1 that records each request target and answers every request
// with one fixed status and body.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gametest {

class RecordingHttpServer {
public:
    RecordingHttpServer(int status, std::string body);
    ~RecordingHttpServer();
    RecordingHttpServer(const RecordingHttpServer&) = delete;
    RecordingHttpServer& operator=(const RecordingHttpServer&) = delete;

    // "http://127.0.0.1:PORT"
    [[nodiscard]] std::string endpoint() const;
    // Request targets (path and query) received so far, in order.
    [[nodiscard]] std::vector<std::string> targets() const;

private:
    void serve();

    int status_;
    std::string body_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
    std::thread thread_;
};

}  // namespace gametest
