// A tiny HTTP server on 127.0.0.1 for the client tests.
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tiplow::test {

namespace {

// Serves canned HTTP answers on a loopback socket to clients in the same test run. The constructor
// binds, listens and starts one accepting thread, which gives each connection a thread of its own;
// that thread reads one request, picks the answer by path and closes the socket. The threads share
// a stop flag that the destructor sets before joining them. The accept and read loops wait at most
// kPollMs at a time, so they see the flag without being woken.
constexpr int kPollMs = 20;  // how often blocked loops look at the stop flag

int boundSocket(sockaddr_in& address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads the choice back into
    // address, still in network byte order, so callers apply ntohs.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    return fd;
}

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, kPollMs) > 0;
}

void sendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, so the loop resumes at sent. MSG_NOSIGNAL turns a
        // client that hung up into an error return instead of a SIGPIPE that would end the test
        // process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

std::string answer(int status, const char* reason, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

TestHttpServer::TestHttpServer() {
    sockaddr_in address{};
    listenFd_ = boundSocket(address);
    port_ = ntohs(address.sin_port);
    if (::listen(listenFd_, 16) != 0) throw std::runtime_error("listen failed");
    acceptor_ = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    stop_ = true;
    // Only the acceptor appends to handlers_, so once it has ended the list can be walked without
    // the mutex.
    acceptor_.join();
    for (auto& handler : handlers_) handler.join();
    ::close(listenFd_);
}

std::string TestHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int TestHttpServer::closedPort() {
    sockaddr_in address{};
    const int fd = boundSocket(address);
    ::close(fd);  // bound but never listened on, then freed: connecting is refused
    return ntohs(address.sin_port);
}

void TestHttpServer::acceptLoop() {
    while (!stop_) {
        // Polling first keeps accept from blocking where a stop would go unseen.
        if (!readable(listenFd_)) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        ++connections_;
        std::lock_guard<std::mutex> lock(mutex_);
        handlers_.emplace_back([this, fd] { serve(fd); });
    }
}

void TestHttpServer::serve(int fd) {
    std::string request;
    std::size_t headerEnd = std::string::npos;
    std::size_t wanted = 0;
    char buffer[4096];
    while (!stop_) {
        // The 4 is the blank line's "\r\n\r\n": with headerEnd 60 and a 5-byte body, the request
        // is complete at 69 bytes. Without a length field, wanted stays 0 and the headers are
        // enough.
        if (headerEnd != std::string::npos && request.size() >= headerEnd + 4 + wanted) break;
        if (!readable(fd)) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        request.append(buffer, static_cast<std::size_t>(n));
        if (headerEnd == std::string::npos &&
            (headerEnd = request.find("\r\n\r\n")) != std::string::npos) {
            const std::size_t field = request.find("Content-Length: ");
            // A match past headerEnd is body text and is ignored. The 16 skips "Content-Length: ",
            // and strtoul stops at the line's end.
            if (field != std::string::npos && field < headerEnd)
                wanted = std::strtoul(request.c_str() + field + 16, nullptr, 10);
        }
    }
    if (stop_) {
        ::close(fd);
        return;
    }
    // Counted before any answer goes out, so a client that has its answer finds its request in the
    // count.
    ++requests_;

    const std::string method = request.substr(0, request.find(' '));
    const std::size_t pathStart = method.size() + 1;
    // For "POST /echo HTTP/1.1", pathStart is 5 and the next space is at 10, which gives the five
    // characters "/echo".
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
    const std::string body = request.substr(headerEnd + 4);

    if (path == "/slow") {
        // Hold the connection open without a word until the client gives up.
        while (!stop_) {
            // A closed connection also polls as readable, and recv then returns 0, which ends the
            // wait; bytes that do arrive are dropped.
            if (readable(fd) && ::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
        }
    } else if (path == "/ok") {
        sendAll(fd, answer(200, "OK", "hello"));
    } else if (path == "/missing") {
        sendAll(fd, answer(404, "Not Found", "not here"));
    } else if (path == "/broken") {
        sendAll(fd, answer(500, "Internal Server Error", "oops"));
    } else if (path == "/body-at-cap" || path == "/body-over-cap") {
        // The comparison adds 0 or 1, so the body is 1000 or 1001 bytes.
        sendAll(fd, answer(200, "OK", std::string(kCapBytes + (path == "/body-over-cap"), 'b')));
    } else if (path == "/chunks-over-cap") {
        // No length up front: only counting what arrives can tell it is too long.
        const std::string half((kCapBytes + 1) / 2 + 1, 'c');
        char size[32];
        // Each half is 501 bytes, sent as "1f5" in hex: below the cap alone, 1002 bytes together.
        std::snprintf(size, sizeof size, "%zx\r\n", half.size());
        sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        for (int i = 0; i < 2; ++i) sendAll(fd, size + half + "\r\n");
        sendAll(fd, "0\r\n\r\n");
    } else if (path == "/echo") {
        sendAll(fd, answer(200, "OK", method + " " + body));
    } else {
        sendAll(fd, answer(400, "Bad Request", ""));
    }
    ::close(fd);
}

}  // namespace tiplow::test
