#include "terminal_session.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <fstream>
#include <sstream>

#include "surface_test_kit.h"

namespace diro::terminal {
namespace {

using runner::testing::pumpFor;
using runner::testing::pumpUntil;
using namespace std::chrono_literals;

// A session of /bin/sh that gathers every event.
class SessionTest : public ::testing::Test {
 protected:
  SessionTest()
      : session_(
            // Counted through a plain pointer: one start runs with every descriptor in use,
            // when the sanitizer could not check an access through the fixture.
            [asked = &shellsAsked_] {
              ++*asked;
              return std::string("/bin/sh");
            },
            [this](const TerminalEvent& event) { events_.push_back(event); }) {}

  std::string output() const {
    std::string text;
    for (const auto& event : events_) {
      if (event.kind == TerminalEvent::Kind::output) text += event.text;
    }
    return text;
  }

  bool outputContains(const std::string& needle, std::chrono::milliseconds limit = 10s) {
    return pumpUntil([&] { return output().find(needle) != std::string::npos; }, limit);
  }

  const TerminalEvent* exited() const {
    for (const auto& event : events_) {
      if (event.kind == TerminalEvent::Kind::exited) return &event;
    }
    return nullptr;
  }

  // Writes and waits for the outcome.
  bool send(const std::string& text) {
    std::optional<bool> outcome;
    session_.write(text, [&](bool written) { outcome = written; });
    pumpUntil([&] { return outcome.has_value(); }, 30s);
    return outcome.value_or(false);
  }

  void startShell() {
    ASSERT_EQ(session_.start(), TerminalSession::StartResult::started);
    ASSERT_EQ(events_.front().kind, TerminalEvent::Kind::started);
  }

  int shellsAsked_ = 0;
  std::vector<TerminalEvent> events_;
  TerminalSession session_;
};

TEST_F(SessionTest, RunsACommandAndReportsTheExitStatus) {
  startShell();
  EXPECT_EQ(session_.start(), TerminalSession::StartResult::alreadyRunning);
  ASSERT_TRUE(send("echo hi\n"));
  EXPECT_TRUE(pumpUntil([&] { return runner::testing::printedLine(output(), "hi"); })) << output();

  ASSERT_TRUE(send("exit 3\n"));
  ASSERT_TRUE(pumpUntil([&] { return exited() != nullptr; }));
  EXPECT_EQ(exited()->exitCode, 3);
  EXPECT_FALSE(session_.running());
  EXPECT_EQ(std::count_if(events_.begin(), events_.end(),
                          [](const auto& e) { return e.kind == TerminalEvent::Kind::started; }),
            1);
}

TEST_F(SessionTest, TheShellIsALoginShellLookedUpAtEachStart) {
  startShell();
  ASSERT_TRUE(send("tr '\\0' ' ' < /proc/$$/cmdline; echo arguments-end\n"));
  EXPECT_TRUE(outputContains("/bin/sh -l arguments-end")) << output();
  session_.reset_session();
  ASSERT_EQ(session_.start(), TerminalSession::StartResult::started);
  EXPECT_EQ(shellsAsked_, 2);
}

// The terminal is a dumb one to what runs in it: an interactive bash shows its prompt without
// the control sequences (bracketed paste, colours) that the application would show raw.
TEST_F(SessionTest, WhatRunsInTheTerminalSendsNoControlSequences) {
  startShell();
  ASSERT_TRUE(send("echo term-$TERM\n"));
  EXPECT_TRUE(outputContains("term-dumb")) << output();
  ASSERT_TRUE(send("exec bash --norc --noprofile -i\n"));
  ASSERT_TRUE(send("echo done-$((40 + 2))\n"));
  ASSERT_TRUE(outputContains("done-42")) << output();
  EXPECT_EQ(output().find('\x1b'), std::string::npos) << output();
}

TEST_F(SessionTest, AShellKilledBySignalReports128PlusTheSignal) {
  startShell();
  ASSERT_TRUE(send("kill -9 $$\n"));
  ASSERT_TRUE(pumpUntil([&] { return exited() != nullptr; }));
  EXPECT_EQ(exited()->exitCode, 137);
}

TEST_F(SessionTest, ACharacterSplitAcrossReadsArrivesWhole) {
  startShell();
  ASSERT_TRUE(send("printf 'split:\\342\\202'; sleep 0.3; printf '\\254\\072done\\n'\n"));
  ASSERT_TRUE(outputContains(":done"));
  EXPECT_NE(output().find("split:\xE2\x82\xAC:done"), std::string::npos) << output();
  EXPECT_EQ(output().find("\xEF\xBF\xBD"), std::string::npos) << output();
}

TEST_F(SessionTest, ALargePasteIsDeliveredWhole) {
  runner::testing::TemporaryDirectory directory;
  const std::string target = directory.file("paste.txt");
  startShell();
  ASSERT_TRUE(send("stty -echo; cat > '" + target + "'; echo pasted-$((40+2))\n"));

  std::string paste;
  for (int line = 0; paste.size() < 65536; ++line) {
    std::string text = "line " + std::to_string(line) + " " + std::string(50, 'a' + line % 26) + "\n";
    paste += text;
  }
  paste.resize(65535);
  paste += "\n";
  ASSERT_TRUE(send(paste));
  ASSERT_TRUE(send("\x04"));
  ASSERT_TRUE(outputContains("pasted-42", 30s)) << output().substr(0, 200);

  std::ifstream file(target, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  EXPECT_EQ(content.str().size(), paste.size());
  EXPECT_TRUE(content.str() == paste);
}

TEST_F(SessionTest, InputBeyondWhatTheShellCanTakeIsRefusedWholeNotCut) {
  startShell();
  // The shell reads nothing while sleep runs. Waiting for the marker makes sure the line
  // editor has handed the terminal back before the input arrives: how much a terminal takes
  // depends on its mode, and a busy machine could otherwise write into the editor's.
  // Without canonical line editing the terminal stops taking input once its buffer is full;
  // in canonical mode it would drop the overflow of an endless line instead, and how much it
  // took would depend on the kernel's timing.
  ASSERT_TRUE(send("stty -icanon; echo sleeping-$((20+1)); sleep 30\n"));
  ASSERT_TRUE(outputContains("sleeping-21"));
  std::vector<std::optional<bool>> outcomes(TerminalSession::kPendingInputLimit / 65536 + 1);
  for (auto& outcome : outcomes) session_.write(std::string(65536, 'x'), [&outcome](bool written) { outcome = written; });
  pumpFor(100ms);
  EXPECT_EQ(outcomes.back(), std::optional<bool>(false));
  EXPECT_FALSE(outcomes[outcomes.size() - 2].has_value());  // still waiting for the terminal
  session_.reset_session();
  // Nothing is left waiting once the shell is gone; what the terminal never took failed.
  for (const auto& outcome : outcomes) EXPECT_TRUE(outcome.has_value());
  EXPECT_EQ(outcomes[outcomes.size() - 2], std::optional<bool>(false));
}

TEST_F(SessionTest, InputOfExactlyTheLimitIsTakenAndOneByteMoreIsNot) {
  startShell();
  ASSERT_TRUE(send("sleep 30\n"));
  std::optional<bool> tooMuch;
  session_.write(std::string(TerminalSession::kPendingInputLimit + 1, 'x'), [&](bool written) { tooMuch = written; });
  EXPECT_EQ(tooMuch, std::optional<bool>(false));
  std::optional<bool> limit;
  session_.write(std::string(TerminalSession::kPendingInputLimit, 'x'), [&](bool written) { limit = written; });
  EXPECT_NE(limit, std::optional<bool>(false)) << "waiting for the terminal, not refused";
  session_.reset_session();
}

TEST_F(SessionTest, APseudoTerminalThatCannotBeMadeIsReported) {
  struct rlimit original {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
  std::vector<int> filler;
  struct rlimit tight = original;
  tight.rlim_cur = 256;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
  const auto result = session_.start();
  for (int fd : filler) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &original);

  EXPECT_EQ(result, TerminalSession::StartResult::failed);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].kind, TerminalEvent::Kind::error);
  EXPECT_EQ(events_[0].text, g_strerror(EMFILE));
  EXPECT_FALSE(session_.running());
}

// Also when the program itself ignores interrupts, as one started in the background by a
// script does: the shell and its commands start with every signal as the system sets it.
class InterruptTest : public SessionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(InterruptTest, InterruptStopsTheForegroundCommand) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  if (GetParam()) ASSERT_EQ(::sigaction(SIGINT, &ignore, &before), 0);
  startShell();
  if (GetParam()) ::sigaction(SIGINT, &before, nullptr);
  // The command says when it runs, from inside itself: an interrupt that reached the shell
  // while it still started (a busy machine) would test something else.
  ASSERT_TRUE(send("sh -c 'echo running-$((3+4)); exec sleep 30'; echo slept-$((1+1))\n"));
  ASSERT_TRUE(outputContains("running-7")) << output();
  session_.interrupt();
  ASSERT_TRUE(send("echo after-$((2+3))\n"));
  EXPECT_TRUE(outputContains("after-5", 5s)) << output();
  EXPECT_EQ(output().find("slept-2"), std::string::npos);
  EXPECT_TRUE(session_.running());
}

INSTANTIATE_TEST_SUITE_P(SessionTest, InterruptTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WhenTheProgramIgnoresInterrupts" : "AsUsual";
                         });

TEST_F(SessionTest, TheShellDoesNotInheritTheManagedLaunchLease) {
  const int opened = ::open("/dev/null", O_RDONLY);
  const int lease = ::fcntl(opened, F_DUPFD, 50);  // inheritable, like the real lease
  ::close(opened);
  ASSERT_GE(lease, 50);
  ::setenv("DIRO_MANAGED_LEASE_FD", std::to_string(lease).c_str(), 1);
  startShell();
  ::unsetenv("DIRO_MANAGED_LEASE_FD");
  const std::string n = std::to_string(lease);
  ASSERT_TRUE(send("echo \"fd-$( [ -e /proc/$$/fd/" + n + " ] && echo held || echo free )\" "
                   "\"lease-${DIRO_MANAGED_LEASE_FD-unset}\"\n"));
  EXPECT_TRUE(outputContains("fd-free lease-unset")) << output();
  ::close(lease);
}

TEST_F(SessionTest, ResetEndsTheShellSilentlyAndFailsWaitingInput) {
  startShell();
  session_.reset_session();
  EXPECT_FALSE(session_.running());
  EXPECT_FALSE(send("echo late\n"));
  pumpFor(100ms);
  EXPECT_EQ(exited(), nullptr);
  // A fresh start after a reset is a new shell.
  EXPECT_EQ(session_.start(), TerminalSession::StartResult::started);
}

}  // namespace
}  // namespace diro::terminal
