/*
 * Runs a login shell on a pseudo-terminal and carries its bytes through GLib watches on the
 * non-blocking master descriptor. Starting forks the shell and installs the output watch, which
 * turns reads into text events until the terminal hangs up, then reaps the shell and reports its
 * exit code. Input is written at once where possible, and what remains waits in a queue that a
 * second watch drains in order. The descriptor and the process id are -1 while there is nothing to
 * close or reap.
 */
#include "terminal_session.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <glib-unix.h>

#include "shell_launch.h"

namespace diro::terminal {

namespace {

constexpr std::size_t kReadSize = 4096;
constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;

// Signals follow the shells' own convention: a shell killed by SIGKILL (9) gives 137.
int exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Runs in the child after the fork: only async-signal-safe calls.
[[noreturn]] void execShell(const std::string& shell, const std::vector<char*>& environment, int leaseDescriptor) {
  if (leaseDescriptor >= 0) ::close(leaseDescriptor);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // A signal the program ignores (an interrupt, when it was started in the background) would
  // stay ignored through the exec: Ctrl+C would then stop nothing in the terminal.
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  // The calls for SIGKILL and SIGSTOP fail, since their action cannot be changed, so the results
  // are not looked at.
  for (int number = 1; number < NSIG; ++number) ::sigaction(number, &usual, nullptr);
  // The parent cannot tell a failed exec from a shell that ran: it reports "started" and then
  // "exited" with code 127.
  char* const argv[] = {const_cast<char*>(shell.c_str()), const_cast<char*>("-l"), nullptr};
  ::execve(shell.c_str(), argv, environment.data());
  ::_exit(127);
}

}  // namespace

TerminalSession::TerminalSession(ShellSource shell, EventSink sink)
    : shell_(std::move(shell)), sink_(std::move(sink)) {}

TerminalSession::~TerminalSession() { reset_session(); }

TerminalSession::StartResult TerminalSession::start() {
  if (running()) return StartResult::alreadyRunning;

  ShellLaunch launch = prepareShellLaunch(shell_());
  // Built before the fork because the child may not allocate. The pointers lead into the strings
  // of `launch`, which must stay unchanged until then; execve finds the end by the closing null.
  std::vector<char*> environment;
  environment.reserve(launch.environment.size() + 1);
  for (std::string& entry : launch.environment) environment.push_back(entry.data());
  environment.push_back(nullptr);

  struct winsize size {};
  size.ws_col = kDefaultColumns;
  size.ws_row = kDefaultRows;
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    const int error = errno;
    sink_({TerminalEvent::Kind::error, g_strerror(error)});
    return StartResult::failed;
  }
  if (child == 0) execShell(launch.shell, environment, launch.leaseDescriptor);

  master_ = master;
  child_ = child;
  // A fresh decoder, so half a character left over from a previous shell cannot run into this
  // one's output.
  output_ = Utf8Stream();
  // Later children of the runner (web processes, another shell) must not hold the terminal.
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  outputWatch_ = g_unix_fd_add(master_, static_cast<GIOCondition>(G_IO_IN | G_IO_ERR | G_IO_HUP | G_IO_NVAL),
                               &TerminalSession::outputReady, this);
  sink_({TerminalEvent::Kind::started, {}});
  return StartResult::started;
}

gboolean TerminalSession::outputReady(gint, GIOCondition condition, gpointer self) {
  // Removal is left to GLib through the return value, so read_output clears outputWatch_ before
  // closeTerminal could remove the same source again.
  return static_cast<TerminalSession*>(self)->read_output(condition) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

bool TerminalSession::read_output(GIOCondition condition) {
  // Reading comes before the hang-up check: when both conditions are set, a successful read keeps
  // the watch, so the shell's last output goes out ahead of "exited".
  if (condition & G_IO_IN) {
    char buffer[kReadSize];
    const ssize_t count = ::read(master_, buffer, sizeof buffer);
    if (count > 0) {
      std::string text = output_.feed(buffer, static_cast<std::size_t>(count));
      if (!text.empty()) sink_({TerminalEvent::Kind::output, std::move(text)});
      return true;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  }
  if (!(condition & (G_IO_ERR | G_IO_HUP | G_IO_NVAL))) return true;

  // The terminal closed on the shell's side: the shell has ended.
  outputWatch_ = 0;
  std::string rest = output_.flush();
  if (!rest.empty()) sink_({TerminalEvent::Kind::output, std::move(rest)});
  closeTerminal();
  const int code = waitForExit();
  // Cleared before the event, so a sink that asks finds running() false.
  child_ = -1;
  sink_({TerminalEvent::Kind::exited, {}, code});
  return false;
}

int TerminalSession::waitForExit() {
  int status = 0;
  pid_t result;
  do {
    result = ::waitpid(child_, &status, 0);
  } while (result < 0 && errno == EINTR);
  return result == child_ ? exitCodeOf(status) : -1;
}

void TerminalSession::write(std::string bytes, WriteDone done) {
  // Input is refused whole, never in part: with 1048570 bytes waiting, 6 more are accepted and 7
  // are not.
  if (master_ < 0 || pendingBytes_ + bytes.size() > kPendingInputLimit) {
    done(false);
    return;
  }
  pendingBytes_ += bytes.size();
  input_.push_back({std::move(bytes), 0, std::move(done)});
  if (input_.size() > 1) return;  // the watch writes it after the earlier input
  if (!flushInput()) {
    failPendingInput();
    return;
  }
  if (!input_.empty()) watchInput();
}

bool TerminalSession::flushInput() {
  while (!input_.empty()) {
    PendingInput& front = input_.front();
    while (front.offset < front.bytes.size()) {
      const ssize_t count = ::write(master_, front.bytes.data() + front.offset, front.bytes.size() - front.offset);
      if (count < 0) {
        if (errno == EINTR) continue;
        // A full terminal is not a failure: the offset marks where the next attempt resumes.
        if (errno == EAGAIN) return true;
        return false;
      }
      // If 4096 of 10000 bytes are taken, the offset becomes 4096 and 5904 bytes stay pending.
      front.offset += static_cast<std::size_t>(count);
      pendingBytes_ -= static_cast<std::size_t>(count);
    }
    // The entry leaves the queue before its callback runs, so a callback that writes again does
    // not meet a finished entry at the front.
    WriteDone done = std::move(front.done);
    input_.pop_front();
    done(true);
  }
  return true;
}

void TerminalSession::watchInput() {
  if (inputWatch_ != 0 || master_ < 0) return;
  inputWatch_ = g_unix_fd_add(master_, static_cast<GIOCondition>(G_IO_OUT | G_IO_ERR | G_IO_HUP | G_IO_NVAL),
                              &TerminalSession::inputWritable, this);
}

gboolean TerminalSession::inputWritable(gint, GIOCondition condition, gpointer data) {
  auto* self = static_cast<TerminalSession*>(data);
  if (!(condition & G_IO_OUT) || !self->flushInput()) {
    // The output watch notices the end of the shell; the input it cannot take is lost.
    self->inputWatch_ = 0;
    self->failPendingInput();
    return G_SOURCE_REMOVE;
  }
  // The watch stays only while input waits: a terminal with room is writable all the time and
  // would keep waking the loop.
  if (!self->input_.empty()) return G_SOURCE_CONTINUE;
  self->inputWatch_ = 0;
  return G_SOURCE_REMOVE;
}

void TerminalSession::failPendingInput() {
  // The callbacks run on a detached queue, so a write made from one of them cannot disturb this
  // loop.
  std::deque<PendingInput> failed;
  failed.swap(input_);
  pendingBytes_ = 0;
  for (PendingInput& input : failed) input.done(false);
}

void TerminalSession::interrupt() {
  if (!running()) return;
  // A shell with job control gives each command its own process group, and this asks which one is
  // in front. If there is no answer the signal goes to the shell's group, whose id is child_
  // because forkpty made the shell a session leader.
  const pid_t foreground = master_ >= 0 ? ::tcgetpgrp(master_) : -1;
  ::killpg(foreground > 1 ? foreground : child_, SIGINT);
}

void TerminalSession::resize(int columns, int rows) {
  if (master_ < 0) return;
  struct winsize size {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void TerminalSession::closeTerminal() {
  if (outputWatch_ != 0) g_source_remove(outputWatch_);
  outputWatch_ = 0;
  if (inputWatch_ != 0) g_source_remove(inputWatch_);
  inputWatch_ = 0;
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  // Comes after master_ is -1, so a callback that writes again is refused instead of queued.
  failPendingInput();
}

void TerminalSession::reset_session() {
  // Removes the output watch first, which is why no "exited" event follows.
  closeTerminal();
  if (child_ >= 1) {
    int status = 0;
    // Zero means the shell still runs. One that has already ended is reaped by this call and gets
    // no signal.
    if (::waitpid(child_, &status, WNOHANG) == 0) {
      ::killpg(child_, SIGTERM);
      // Time for the shell to end on SIGTERM; one that is still there afterwards is killed, so the
      // final wait can finish.
      g_usleep(100 * 1000);
      if (::waitpid(child_, &status, WNOHANG) == 0) {
        ::killpg(child_, SIGKILL);
        waitForExit();
      }
    }
  }
  child_ = -1;
}

}  // namespace diro::terminal
