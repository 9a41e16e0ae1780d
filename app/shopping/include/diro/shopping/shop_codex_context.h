#pragma once

// DiroOstrelShopCodexContext: the client of the installed shop passage script, a long-lived
// python3 process that answers one JSON line ("shop.codex-context.v1") per request with the
// Codex passages matching a recommendation's keywords. The script is started by the first
// select and kept for the later ones; every reply is checked before its passages go anywhere.
// A reply for another request, a malformed reply or the end of the script's output closes the
// context for good; the home then creates a new one.
//
//   DiroOstrelShopCodexContext context;
//   OstrelShopCodexEvidence evidence = co_await context.select({"oats", "milk"});
//   context.close();

#include <diro/accounts/ostrel_conqueror_context.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/shopping/shop_codex_evidence.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::shopping {

inline constexpr const char* kOstrelShopCodexProtocol = "shop.codex-context.v1";
inline constexpr const char* kOstrelShopCodexUnavailable = "Shop Codex context is unavailable.";
inline constexpr platform::Milliseconds kOstrelShopCodexReplyWait{30000};

class DiroOstrelShopCodexContext {
 public:
  // Starts the script with the given options (its output lines go to the context). A starter
  // may finish later; a script that arrives after the context was closed is killed at once.
  using Starter = accounts::DiroOstrelConquerorContext::Starter;
  // The HOME value, or none when it is not set.
  using HomeReader = accounts::DiroOstrelConquerorContext::HomeReader;

  struct Dependencies {
    // The installed script under the home that `home` reads when empty.
    Starter starter;
    // The process environment's HOME when empty.
    HomeReader home;
    // The reply wait; the system clock when null. It must outlive the context.
    platform::Clock* clock = nullptr;
  };

  explicit DiroOstrelShopCodexContext(Dependencies dependencies);
  DiroOstrelShopCodexContext();
  // Closes the context.
  ~DiroOstrelShopCodexContext();
  DiroOstrelShopCodexContext(const DiroOstrelShopCodexContext&) = delete;
  DiroOstrelShopCodexContext& operator=(const DiroOstrelShopCodexContext&) = delete;

  // Starts "/usr/bin/python3 -u <root>/diro_shop_context.py" in the Vizudavar library root of
  // HOME, with PYTHONPATH "<root>/runtime:<root>" and OSTREL_CONQUEROR_MANIFEST
  // "<root>/CONQUEROR_INDEX.json" on top of the application's environment; StateError
  // kOstrelShopCodexUnavailable without an absolute HOME.
  static Starter installedStarter(HomeReader home = {});

  // The passages the script selects for 1 to 20 keywords (each 1 to 80 characters trimmed).
  // - StateError kOstrelShopCodexUnavailable when closed or for other keywords (nothing is
  //   started or written then).
  // - The starter's failure when the script cannot be started; the context stays open.
  // - TimeoutError without a reply line within 30 s; the script keeps running and its late
  //   reply is skipped.
  // - StateError "Shop Codex context ended." (context closed) when the script's output ended.
  // - FormatError "Invalid Shop Codex context." (context closed) for a reply that is not an
  //   object, answers another request, has another protocol or no revision or passages list.
  // - The JSON reader's FormatError for a line that is not JSON; FormatError "Invalid Shop
  //   Codex passage." for a passage that is not an object; the passage and evidence checks'
  //   FormatErrors; StateError "No matching Shop Codex passages were found."; the context
  //   stays open after these.
  platform::Task<OstrelShopCodexEvidence> select(std::vector<std::string> keywords);

  // Closes the context for good and kills the script (SIGKILL). Idempotent.
  void close();
  bool isClosed() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::shopping
