#pragma once

// A TCP port on the loopback address held for as long as the reservation lives: the listener
// accepts nothing and serves nothing, it only keeps other programs from taking the port while
// an address that names it (an OAuth loopback redirect) is in use. Closing it resets any
// connection still queued on it instead of lingering.
//
//   LoopbackPortReservation port = LoopbackPortReservation::open();
//   std::string redirect = "http://127.0.0.1:" + std::to_string(port.port()) + "/callback";

#include <cstdint>

namespace diro::platform {

class LoopbackPortReservation {
 public:
  // A listener on 127.0.0.1 with a port the system chose; StateError when none can be had.
  static LoopbackPortReservation open();

  LoopbackPortReservation(LoopbackPortReservation&& other) noexcept;
  LoopbackPortReservation& operator=(LoopbackPortReservation&& other) noexcept;
  LoopbackPortReservation(const LoopbackPortReservation&) = delete;
  LoopbackPortReservation& operator=(const LoopbackPortReservation&) = delete;
  ~LoopbackPortReservation();

  std::uint16_t port() const { return port_; }
  bool isOpen() const { return fd_ >= 0; }
  // Gives the port back at once. Idempotent.
  void close();

 private:
  LoopbackPortReservation(int fd, std::uint16_t port) : fd_(fd), port_(port) {}

  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace diro::platform
