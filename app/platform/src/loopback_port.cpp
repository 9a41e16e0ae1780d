/*
 * Reserves a free TCP port on the IPv4 loopback address by holding a listening socket on it.
 * open() lets the kernel choose the port, and the move-only style of ownership passes the
 * descriptor on until close() or the destructor gives the port up.
 */
#include <diro/platform/loopback_port.h>

#include <diro/platform/errors.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace diro::platform {

LoopbackPortReservation LoopbackPortReservation::open() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw StateError("A loopback port could not be reserved: " + std::string(std::strerror(errno)) + ".");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Zero asks the kernel for a free port, so the real number is known only after bind and is read
  // back by getsockname.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Saved before closing, which may overwrite errno.
    const std::string reason = std::strerror(errno);
    ::close(fd);
    throw StateError("A loopback port could not be reserved: " + reason + ".");
  }
  return LoopbackPortReservation(fd, ntohs(address.sin_port));
}

// The source keeps its port number but gives up the descriptor, so its destructor closes nothing.
LoopbackPortReservation::LoopbackPortReservation(LoopbackPortReservation&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), port_(other.port_) {}

LoopbackPortReservation& LoopbackPortReservation::operator=(LoopbackPortReservation&& other) noexcept {
  if (this != &other) {
    // Releases the port held so far; overwriting fd_ would leak it.
    close();
    fd_ = std::exchange(other.fd_, -1);
    port_ = other.port_;
  }
  return *this;
}

LoopbackPortReservation::~LoopbackPortReservation() { close(); }

void LoopbackPortReservation::close() {
  if (fd_ < 0) return;
  // No lingering: connections that reached the queue are reset, and the port is free now.
  const linger abort{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace diro::platform
