/*
 * Checks that a reservation keeps a loopback port occupied until it is closed, also across a move.
 * The helper probes the port with a real connection, so the test sees what another process would
 * see.
 */
#include <diro/platform/errors.h>
#include <diro/platform/loopback_port.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace diro::platform {
namespace {

// 0 when a connection to 127.0.0.1:port was taken, else the errno of the refusal.
int connectTo(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  // errno is saved in the same expression, because close() may overwrite it.
  const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
  ::close(fd);
  return result;
}

TEST(LoopbackPortReservationTest, HoldsALoopbackPortUntilClosedAndThenGivesItBack) {
  LoopbackPortReservation first = LoopbackPortReservation::open();
  LoopbackPortReservation second = LoopbackPortReservation::open();
  ASSERT_TRUE(first.isOpen());
  EXPECT_GT(first.port(), 0);
  EXPECT_NE(first.port(), second.port()) << "a reserved port is not handed out twice";
  // The kernel completes the connection for a listening socket, so no accept() is needed.
  EXPECT_EQ(connectTo(first.port()), 0) << "the port is held by a listener";

  const std::uint16_t port = first.port();
  LoopbackPortReservation moved = std::move(first);
  EXPECT_FALSE(first.isOpen());
  EXPECT_EQ(moved.port(), port);
  // Closing the moved-from object must not release the port that moved now owns; the probe after
  // it proves this.
  first.close();  // the moved-from reservation owns nothing
  EXPECT_EQ(connectTo(port), 0) << "a move keeps the port";

  moved.close();
  // A repeated close does nothing.
  moved.close();
  EXPECT_FALSE(moved.isOpen());
  EXPECT_EQ(connectTo(port), ECONNREFUSED) << "closing gives the port back at once";
}

}  // namespace
}  // namespace diro::platform
