/*
 * Creates, binds and starts a listening TCP socket on the loopback address, and hands the caller
 * both the descriptor, which is then the caller's to close, and the port.
 */
#include "loopback_http/listen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace tools {

int ListenOnLoopback(uint16_t& port, int backlog, const char* owner) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string(owner) + ": socket failed");
    if (port != 0) {
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        throw std::runtime_error(std::string(owner) + ": cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    // getsockname has filled in the bound address, so port 0 becomes the number the kernel picked,
    // while a fixed port comes back unchanged.
    port = ntohs(a.sin_port);
    return fd;
}

}  // namespace tools
