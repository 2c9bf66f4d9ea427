// Misbehaving HTTP server for the analytics fault tests.
#include "tests/game/common/FaultHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <random>

namespace gametest {

// Plays a failing HTTP endpoint on a loopback port, with the failure chosen by the mode. Except in
// Refuse, an acceptor thread gives each connection its own handler thread, which reads one request
// up to the blank line and then answers, stalls or floods. Waits on sockets are polls of 50 ms
// that recheck stop_, so the destructor can end the threads without help from the client. It must
// join the acceptor before the handlers, because the acceptor adds to that list.
FaultHttpServer::FaultHttpServer(Mode mode) : mode_(mode) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one; getsockname then reads it back for
    // endpoint().
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (mode_ == Mode::Refuse) {
        // Bound but never listening: connecting is refused, and no other test takes the port.
        return;
    }
    ::listen(listenFd_, 16);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

FaultHttpServer::~FaultHttpServer() {
    stop_ = true;
    // Refuse started no thread, so there may be nothing to join. Once this returns handlers_ can
    // no longer grow, and the loop below needs no lock.
    if (acceptor_.joinable()) acceptor_.join();
    for (std::thread& t : handlers_) t.join();
    ::close(listenFd_);
}

std::string FaultHttpServer::endpoint() const { return std::string("http://127.0.0.1:").append(std::to_string(port_)); }

void FaultHttpServer::acceptLoop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        // fd is captured by value: each handler owns its socket and closes it whichever way
        // serve() returns. Finished threads stay in the list until the destructor joins them.
        handlers_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

// False once the client has gone or the server stops.
bool FaultHttpServer::send(int fd, const char* data, std::size_t size) {
    while (size > 0 && !stop_) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        // MSG_NOSIGNAL makes a closed connection return an error; otherwise SIGPIPE would end the
        // whole test process. A short send is normal, so the loop moves on by n.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return size == 0;
}

void FaultHttpServer::serve(int fd) {
    std::string request;
    char buffer[4096];
    // Searches all the text so far, since the blank line may be split between two reads.
    while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        request.append(buffer, std::size_t(n));
    }
    if (stop_) return;
    // Counted before answering, so a request left hanging counts too.
    ++requests_;
    auto answer = [&](const std::string& text) { return send(fd, text.data(), text.size()); };
    switch (mode_) {
        case Mode::Refuse:
            return;
        case Mode::Hang:
            // Holds the connection until the client gives up or the test ends.
            while (!stop_) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 50) > 0 && ::read(fd, buffer, sizeof buffer) <= 0) return;
            }
            return;
        case Mode::ServerError:
            answer("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\nConnection: close\r\n\r\noops");
            return;
        case Mode::RedirectForever:
            // The count makes the target change: the first answer points to again=1, the next to
            // again=2.
            answer(std::string("HTTP/1.1 302 Found\r\nLocation: /collect?again=")
                       .append(std::to_string(requests_))
                       .append("\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
            return;
        case Mode::Garbage: {
            // A fixed seed gives the same junk in every run.
            std::mt19937 random(7);
            std::string junk(4096, '\0');
            for (char& c : junk) c = char(random());
            answer(junk);
            return;
        }
        case Mode::HugeBody:
        case Mode::HugeChunked: {
            const bool chunked = mode_ == Mode::HugeChunked;
            if (!answer(chunked ? "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                : std::string("HTTP/1.1 200 OK\r\nContent-Length: ").append(std::to_string(kHugeBytes)).append("\r\n\r\n")))
                return;
            // 1600 pieces of 65536 bytes make exactly kHugeBytes, so the announced length holds.
            // As a chunk each is headed by its size in hex, "10000".
            const std::string piece(64 * 1024, 'x');
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            for (long long sent = 0; sent < kHugeBytes; sent += static_cast<long long>(piece.size())) {
                if (chunked && !answer(size)) return;
                if (!answer(piece)) return;
                bodyBytesSent_ += static_cast<long long>(piece.size());
                if (chunked && !answer("\r\n")) return;
            }
            // A chunk of size zero ends a chunked body.
            if (chunked) answer("0\r\n\r\n");
            return;
        }
    }
}

}  // namespace gametest
