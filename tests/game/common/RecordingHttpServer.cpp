// Recording HTTP server for the analytics tests.
#include "tests/game/common/RecordingHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gametest {

// The socket is bound and listening before the constructor returns, so a test may connect at once:
// until serve() accepts the connection, it waits in the listen backlog.
RecordingHttpServer::RecordingHttpServer(int status, std::string body) : status_(status), body_(std::move(body)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname() then reads back which one it chose.
    addr.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listenFd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because serve() reads listenFd_, status_ and body_ without a lock.
    thread_ = std::thread([this] { serve(); });
}

RecordingHttpServer::~RecordingHttpServer() {
    // An idle serve() notices the flag within about 50 ms. The socket is closed after the join, so
    // the thread cannot poll a closed descriptor.
    stop_ = true;
    thread_.join();
    ::close(listenFd_);
}

std::string RecordingHttpServer::endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> RecordingHttpServer::targets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
}

void RecordingHttpServer::serve() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        std::string request;
        char buffer[4096];
        // The headers may arrive in pieces. Two silent seconds or a closed connection end the
        // loop, and whatever arrived is still parsed and answered.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd c{fd, POLLIN, 0};
            if (::poll(&c, 1, 2000) <= 0) break;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, std::size_t(n));
        }
        // "GET /collect?... HTTP/1.1"
        const std::size_t first = request.find(' ');
        const std::size_t second = request.find(' ', first + 1);
        if (first != std::string::npos && second != std::string::npos) {
            std::lock_guard<std::mutex> lock(mutex_);
            // For "GET /a?b=1 HTTP/1.1", first is 3 and second is 10, so the six characters
            // "/a?b=1" are kept.
            targets_.push_back(request.substr(first + 1, second - first - 1));
        }
        const std::string answer = "HTTP/1.1 " + std::to_string(status_) + " Status\r\nContent-Length: " +
                                   std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
        std::size_t sent = 0;
        // write() may take part of the data, so the loop continues from the first unsent byte.
        while (sent < answer.size()) {
            const ssize_t n = ::write(fd, answer.data() + sent, answer.size() - sent);
            if (n <= 0) break;
            sent += std::size_t(n);
        }
        ::close(fd);
    }
}

}  // namespace gametest
