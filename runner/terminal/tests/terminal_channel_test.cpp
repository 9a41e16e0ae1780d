/*
 * Drives the terminal through its channel the way the application does, with the user's real login
 * shell behind it. The fixture listens on the channel and registers the bridge on a test window;
 * the tests then send calls, wait for events or output where they need them, and examine what was
 * received. The shell has to understand echo, exit and stty for the expected output to appear.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>


#include "surface_test_kit.h"
#include "terminal_bridge.h"

namespace {

using diro::engine::EncodableMap;
using diro::engine::EncodableValue;
using diro::engine::MethodCall;
using diro::engine::MethodResponse;
using diro::runner::testing::ApplicationChannel;
using diro::runner::testing::argumentsOf;
using diro::runner::testing::SurfaceWindow;

// Gives an empty string when there is no textual kind, so callers can compare without checking
// first.
std::string kindOf(const MethodCall& call) {
  const EncodableValue* kind = call.arguments.member("kind");
  return kind && kind->is<std::string>() ? kind->get<std::string>() : "";
}

class TerminalChannelTest : public ::testing::Test {
 protected:
  TerminalChannelTest() : app_(window_.view(), "diro/terminal") {
    diro_terminal_register(window_.window(), window_.view());
  }

  // Joins the pieces before anything is searched: a read may end anywhere, so "size=30 100" can
  // arrive split over two events.
  std::string output() const {
    std::string text;
    for (const auto& call : app_.received()) {
      if (kindOf(call) == "output") text += call.arguments.member("text")->get<std::string>();
    }
    return text;
  }

  void expectError(const MethodResponse& response, const char* code, const char* message) {
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(response.kind, MethodResponse::Kind::error);
    EXPECT_EQ(response.code, code);
    EXPECT_EQ(response.message.value_or(""), message);
  }

  // Declared before app_, which is constructed from this window's view.
  SurfaceWindow window_;
  ApplicationChannel app_;
};

TEST_F(TerminalChannelTest, RunsTheLoginShellAndStreamsItsOutput) {
  expectError(app_.call("write", argumentsOf({{"text", "echo early\n"}})), "input", "Terminal input unavailable");

  ASSERT_TRUE(app_.call("start").ok());
  // The second start is accepted but must not launch another shell; the count of "started" events
  // at the end shows it.
  ASSERT_TRUE(app_.call("start").ok());
  ASSERT_TRUE(app_.waitFor([](const MethodCall& call) { return kindOf(call) == "started"; }));
  ASSERT_TRUE(app_.call("resize").ok());

  ASSERT_TRUE(app_.call("write", argumentsOf({{"text", "echo hi\n"}})).ok());
  EXPECT_TRUE(diro::runner::testing::pumpUntil([&] { return diro::runner::testing::printedLine(output(), "hi"); }))
      << output();

  // The shell's own exit status has to come through as the event's exitCode.
  ASSERT_TRUE(app_.call("write", argumentsOf({{"text", "exit 3\n"}})).ok());
  ASSERT_TRUE(app_.waitFor([](const MethodCall& call) { return kindOf(call) == "exited"; }));
  int started = 0;
  for (const auto& call : app_.received()) {
    if (kindOf(call) == "started") ++started;
    if (kindOf(call) == "exited") {
      const auto& state = call.arguments.get<EncodableMap>();
      ASSERT_EQ(state.size(), 2u);  // kind, exitCode
      EXPECT_EQ(state.find(std::string("exitCode"))->integer(), 3);
    }
  }
  EXPECT_EQ(started, 1);
}

TEST_F(TerminalChannelTest, RefusesInputThatIsNotATextOrTooLong) {
  ASSERT_TRUE(app_.call("start").ok());
  // Three refusals with one reply: arguments that are a bare string instead of a map, a text that
  // is a number, and a text one byte over the limit.
  expectError(app_.call("write", EncodableValue("echo\n")), "input", "Terminal input unavailable");
  expectError(app_.call("write", argumentsOf({{"text", 5}})), "input", "Terminal input unavailable");
  expectError(app_.call("write", argumentsOf({{"text", std::string(65537, ' ')}})), "input",
              "Terminal input unavailable");
  // 65535 spaces and a newline make 65536 bytes, the largest input accepted. Success means that
  // all of them reached the terminal, which may take several writes.
  EXPECT_TRUE(app_.call("write", argumentsOf({{"text", std::string(65535, ' ') + "\n"}})).ok());
  EXPECT_EQ(app_.call("scroll").kind, MethodResponse::Kind::notImplemented);
  EXPECT_TRUE(app_.call("interrupt").ok());
  EXPECT_TRUE(app_.call("close").ok());
  // Closing again with no shell left still succeeds.
  EXPECT_TRUE(app_.call("close").ok());
  expectError(app_.call("write", argumentsOf({{"text", "echo\n"}})), "input", "Terminal input unavailable");
}

TEST_F(TerminalChannelTest, EventsCarryOnlyTheirOwnKeys) {
  ASSERT_TRUE(app_.call("start").ok());
  ASSERT_TRUE(app_.call("write", argumentsOf({{"text", "echo keys\n"}})).ok());
  ASSERT_TRUE(app_.waitFor([](const MethodCall& call) { return kindOf(call) == "output"; }));
  for (const auto& call : app_.received()) {
    const auto& state = call.arguments.get<EncodableMap>();
    if (kindOf(call) == "started") {
      EXPECT_EQ(state.size(), 1u);
    }
    if (kindOf(call) == "output") {
      EXPECT_EQ(state.size(), 2u);
      EXPECT_TRUE(state.find(std::string("text"))->is<std::string>());
    }
  }
}

// "resize" takes what it is given; without arguments the terminal is 80 by 24 again.
TEST_F(TerminalChannelTest, ResizeWithoutArgumentsRestoresEightyByTwentyFour) {
  ASSERT_TRUE(app_.call("start").ok());
  ASSERT_TRUE(app_.call("resize", argumentsOf({{"columns", 100}, {"rows", 30}})).ok());
  // The terminal also echoes the typed line, but with the stty command unexpanded, so the numbers
  // can come only from the shell running it. stty prints rows before columns.
  ASSERT_TRUE(app_.call("write", argumentsOf({{"text", "echo \"size=$(stty size)\"\n"}})).ok());
  ASSERT_TRUE(diro::runner::testing::pumpUntil([&] { return output().find("size=30 100") != std::string::npos; }))
      << output();
  // The size was 100 by 30 until now, so seeing 24 and 80 shows that the defaults are applied and
  // not the previous size kept.
  ASSERT_TRUE(app_.call("resize").ok());
  ASSERT_TRUE(app_.call("write", argumentsOf({{"text", "echo \"size=$(stty size)\"\n"}})).ok());
  EXPECT_TRUE(diro::runner::testing::pumpUntil([&] { return output().find("size=24 80") != std::string::npos; }))
      << output();
}

TEST_F(TerminalChannelTest, APseudoTerminalThatCannotBeMadeIsAnErrorEventAndReply) {
  struct rlimit original {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
  struct rlimit tight = original;
  // A low limit keeps the number of descriptors to fill small. Only the soft limit changes, so the
  // original can be set again without privileges.
  tight.rlim_cur = 256;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<int> filler;
  // Opens files until none can be opened, which leaves forkpty no descriptor for the
  // pseudo-terminal.
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
  const MethodResponse response = app_.call("start");
  // Released before the first check on the response, because a failed assertion would leave the
  // test and the shortage would last into the next ones.
  for (int fd : filler) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &original);

  expectError(response, "start", "Shell could not start");
  // The error is the only event: a start that fails must not announce "started" as well.
  ASSERT_EQ(app_.received().size(), 1u);
  EXPECT_EQ(kindOf(app_.received()[0]), "error");
  EXPECT_EQ(app_.received()[0].arguments.member("text")->get<std::string>(), g_strerror(EMFILE));
  // The failed start left no shell behind, so input is refused as before any start.
  expectError(app_.call("write", argumentsOf({{"text", "echo\n"}})), "input", "Terminal input unavailable");
}

TEST_F(TerminalChannelTest, ClosingTheWindowEndsTheShellSilently) {
  ASSERT_TRUE(app_.call("start").ok());
  window_.destroy();
  // Destroying the window releases the bridge, whose reset ends and reaps the shell without
  // reporting it.
  for (const auto& call : app_.received()) EXPECT_NE(kindOf(call), "exited");
}

}  // namespace
