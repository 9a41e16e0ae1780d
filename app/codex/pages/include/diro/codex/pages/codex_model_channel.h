#pragma once

// DiroCodexModelChannel: the application's one client of the runner's model viewer
// ("diro/native_model"). Every model screen sends through it under its own owner number, and
// the runner's "modelState" events are handed to the screen whose owner they name. One
// process-wide handler does that routing, so two screens alive at once (retained tabs) never
// take each other's events or leave each other without a handler.

#include <diro/platform/task.h>
#include <diro_engine/method_channel.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace diro::codex {

// How the runner answered one call.
struct DiroCodexModelReply {
  enum class Kind {
    success,
    error,      // the runner refused: `code` says why ("busy", "geometry", "model", ...)
    noHandler,  // nothing answers the channel (the runner has no model viewer)
  };
  Kind kind = Kind::success;
  std::string code;
  std::string message;
};

class DiroCodexModelChannel {
 public:
  static constexpr const char* kChannel = "diro/native_model";
  using StateListener = std::function<void(const std::string& state)>;

  // The process-wide channel client, made at the first use.
  static DiroCodexModelChannel& instance();

  // Installs the routing handler on the application's side of the runner's messenger; calls
  // and events go through it from now on.
  void listen(engine::MessengerEndpoint endpoint);
  bool listening() const { return channel_.has_value(); }

  // A fresh owner number: 1 first, one more each time, never reused within a run.
  std::int64_t newOwner() { return ++lastOwner_; }

  // Sends `method` with a map of "owner" followed by `arguments`. Without listen(), the call
  // is answered as having no handler.
  platform::Task<DiroCodexModelReply> call(std::string method, std::int64_t owner,
                                           engine::EncodableMap arguments = {});

  // `listener` receives the "state" of every "modelState" that names `owner`, until
  // forgetOwner(owner). Events for owners nobody listens to are dropped.
  void listenToOwner(std::int64_t owner, StateListener listener);
  void forgetOwner(std::int64_t owner);

  // The owner whose "open" the runner accepted last, until it sends "close"; 0 when none. The
  // runner keeps one view: a screen that opened it earlier and finds another owner here has
  // lost it, and the runner ignores that screen's calls until it opens again.
  std::int64_t viewOwner() const { return viewOwner_; }

 private:
  DiroCodexModelChannel() = default;
  void receive(const engine::MethodCall& call);

  std::optional<engine::MethodChannel> channel_;
  std::map<std::int64_t, StateListener> listeners_;
  std::int64_t lastOwner_ = 0;
  std::int64_t viewOwner_ = 0;
};

// Writes "DIRO_NATIVE_MODEL <code>" to the debug log when the code has its expected form: a
// native state "error:" and 1 to 48 lower-case letters, digits or "-" (a letter first); any
// other code 1 to 48 letters, digits, "_" or "-". Returns whether it was written.
bool diroCodexModelLogCode(std::string_view code, bool native);

}  // namespace diro::codex
