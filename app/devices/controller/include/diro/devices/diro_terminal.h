#pragma once

// The application's side of the runner's "diro/terminal" channel: the shell's events, the
// bounded transcript the terminal screen shows, and the one channel bridge of the run. The
// runner starts the user's login shell in a pseudo-terminal and streams its output back; there
// is no terminal emulation here.

#include <diro/platform/signal.h>
#include <diro/platform/task.h>
#include <diro_engine/method_channel.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace diro::devices {

enum class DiroTerminalEventKind { started, output, exited, error };

struct DiroTerminalEvent {
  DiroTerminalEventKind kind = DiroTerminalEventKind::output;
  std::string text;   // output text or error text
  int exitCode = -1;  // exited only: the shell's status, -1 when the runner sent none
};

// The shell's output as plain text, kept to its last 100,000 UTF-16 units. The cut falls on a
// character boundary: a character that the limit would split is dropped whole, so the text is
// always valid.
class DiroTerminalTranscript {
 public:
  static constexpr int kLimit = 100000;

  const std::string& text() const { return text_; }
  // The length in UTF-16 units.
  int length() const { return units_; }
  bool empty() const { return text_.empty(); }

  // Appends (malformed UTF-8 replaced) and drops the oldest characters beyond the limit.
  void append(std::string_view text);
  void clear();

 private:
  std::string text_;
  int units_ = 0;
};

class DiroTerminalBridge {
 public:
  virtual ~DiroTerminalBridge() = default;
  virtual platform::Signal<DiroTerminalEvent>& states() = 0;
  // Each completes with the runner's reply; its errors arrive as PlatformChannelError.
  virtual platform::Task<void> start() = 0;
  virtual platform::Task<void> write(std::string text) = 0;
  virtual platform::Task<void> interrupt() = 0;
  virtual platform::Task<void> close() = 0;
};

class DiroMethodChannelTerminalBridge final : public DiroTerminalBridge {
 public:
  static constexpr const char* kChannel = "diro/terminal";

  // The process-wide bridge, made at the first use; it lives for the rest of the run.
  static DiroMethodChannelTerminalBridge& instance();

  // Installs the bridge's handler on the application's side of the runner's messenger.
  void listen(engine::MessengerEndpoint endpoint);

  platform::Signal<DiroTerminalEvent>& states() override { return states_; }
  platform::Task<void> start() override;
  platform::Task<void> write(std::string text) override;
  platform::Task<void> interrupt() override;
  platform::Task<void> close() override;

  // The event a "state" call's argument describes, or none for anything else.
  static std::optional<DiroTerminalEvent> eventOf(const engine::EncodableValue& arguments);

 private:
  DiroMethodChannelTerminalBridge() = default;
  platform::Task<void> call(std::string method, engine::EncodableValue arguments = {});

  platform::Signal<DiroTerminalEvent> states_;
  std::optional<engine::MethodChannel> channel_;
};

}  // namespace diro::devices
