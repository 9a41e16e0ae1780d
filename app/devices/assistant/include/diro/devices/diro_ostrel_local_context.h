#pragma once

// OstrelLocalContext: the client of the signed-in user's local corpus worker, a python3
// program installed under ~/.local/share/diro/ostrel-corpus that answers one JSON line per
// request. Four selectors ask it in four context modes; requests reach the worker one at a
// time in call order. The client is bound to the user id it was built for: once that user is
// no longer signed in, or after a failed exchange with the worker, every request fails with
// "Local corpus session ended." and the worker is killed.
//
//   OstrelLocalContext context([&] { return auth.uid().value_or(""); }, uid);
//   OrderedJson map = co_await context.selectConqueror("Who built the ark?");
//   context.close();

#include <diro/accounts/ostrel_worker_process.h>
#include <diro/platform/child_process.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::devices {

class OstrelLocalContext {
 public:
  // The currently signed-in user id, or the empty text.
  using OwnerCallback = std::function<std::string()>;
  using Starter = accounts::OstrelWorkerStarter;
  using HomeReader = accounts::OstrelHomeReader;

  struct Dependencies {
    // The installed worker under the home that `home` reads when empty.
    Starter starter;
    // The process environment's HOME when empty.
    HomeReader home;
    // The system clock when null; it must outlive the client.
    platform::Clock* clock = nullptr;
  };

  // Nothing is started until the first request.
  OstrelLocalContext(OwnerCallback ownerCallback, std::string ownerId, Dependencies dependencies);
  OstrelLocalContext(OwnerCallback ownerCallback, std::string ownerId);
  // Closes the client.
  ~OstrelLocalContext();
  OstrelLocalContext(const OstrelLocalContext&) = delete;
  OstrelLocalContext& operator=(const OstrelLocalContext&) = delete;

  // The worker's reply object, unchanged. Mode "standard" without and with the interest
  // keywords, "conqueror", and "surfer" with them; the reply may be 128 KiB (1 MiB for
  // surfer). Failures: FormatError "Invalid corpus query." for a blank query or one over 4,000
  // characters (the client stays open); StateError "Local corpus is unavailable." without an
  // absolute HOME and the start error of a worker that cannot be started (the client stays
  // open); StateError "Local corpus session ended." once closed, after a change of user, a
  // worker that ended, a reply line over the limit, malformed, not an object or with an
  // "error" member; OstrelTimeoutError without a reply in 60 s (then the client is closed).
  platform::Task<platform::OrderedJson> select(std::string query);
  platform::Task<platform::OrderedJson> selectInternet(std::string query);
  platform::Task<platform::OrderedJson> selectConqueror(std::string query);
  platform::Task<platform::OrderedJson> selectSurfer(std::string query);

  // Kills the worker and fails a pending request with "Local corpus session ended.". Final.
  void close();
  bool isClosed() const;

  // C: HOME + "/.local/share/diro/ostrel-corpus"; ArgumentError naming "home" unless absolute.
  static std::string installedDirectory(const std::string& home);
  static Starter installedStarter(HomeReader home = {});

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::devices
