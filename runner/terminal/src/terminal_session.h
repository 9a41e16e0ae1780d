#pragma once

#include <sys/types.h>

#include <deque>
#include <functional>
#include <string>

#include <glib.h>

#include "utf8_stream.h"

namespace diro::terminal {

struct TerminalEvent {
  enum class Kind { started, output, exited, error };
  Kind kind;
  std::string text;
  int exitCode = 0;
};

// The user's login shell in a pseudo-terminal, driven from the main loop: at most one shell
// at a time; its output and its end come back as events.
class TerminalSession {
 public:
  using EventSink = std::function<void(const TerminalEvent&)>;
  // The shell to start, asked at every start: a shell the user changed meanwhile is the one
  // the next terminal gets.
  using ShellSource = std::function<std::string()>;
  // Told once per write: true when every byte reached the terminal.
  using WriteDone = std::function<void(bool written)>;

  // Bytes waiting for the terminal beyond which further input is refused.
  static constexpr std::size_t kPendingInputLimit = 1 << 20;

  TerminalSession(ShellSource shell, EventSink sink);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  enum class StartResult { started, alreadyRunning, failed };
  StartResult start();
  bool running() const { return child_ >= 1; }
  bool hasTerminal() const { return master_ >= 0; }

  // Hands the bytes to the shell. What the terminal cannot take at once is written as soon
  // as it can take more, after any earlier input; `done` learns the outcome.
  void write(std::string bytes, WriteDone done);
  // Interrupts the command in the terminal's foreground (the shell itself when it is idle).
  void interrupt();
  void resize(int columns, int rows);
  // Ends the shell without an "exited" event.
  void reset_session();

 private:
  struct PendingInput {
    std::string bytes;
    std::size_t offset = 0;
    WriteDone done;
  };

  static gboolean outputReady(gint fd, GIOCondition condition, gpointer self);
  static gboolean inputWritable(gint fd, GIOCondition condition, gpointer self);
  bool read_output(GIOCondition condition);
  // Writes what the terminal takes now; false when the terminal failed.
  bool flushInput();
  void watchInput();
  void failPendingInput();
  void closeTerminal();
  int waitForExit();

  ShellSource shell_;
  EventSink sink_;
  int master_ = -1;
  pid_t child_ = -1;
  guint outputWatch_ = 0;
  guint inputWatch_ = 0;
  std::deque<PendingInput> input_;
  std::size_t pendingBytes_ = 0;
  Utf8Stream output_;
};

}  // namespace diro::terminal
