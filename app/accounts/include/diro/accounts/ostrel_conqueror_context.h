#pragma once

// DiroOstrelConquerorContext: the client of the installed Vizudavar passage helper, a
// long-lived python3 process that answers one JSON line per question with the Codex passages
// that match it. The helper is started by the first select and kept for the later ones;
// selects take turns (a queue), so concurrent questions each get their own answer. A reply
// that comes after its question timed out is skipped when it arrives; any other reply for
// another question closes the context, as does the end of the helper's output.
//
//   DiroOstrelConquerorContext context;
//   OstrelConquerorEvidence evidence = co_await context.select("Who built the ark?");
//   context.close();

#include <diro/accounts/ostrel_conqueror_evidence.h>
#include <diro/accounts/ostrel_worker_process.h>
#include <diro/platform/child_process.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::accounts {

inline constexpr const char* kOstrelConquerorContextProtocol = "conqueror.context.v1";
inline constexpr int kOstrelConquerorQuestionLimit = 4000;

class DiroOstrelConquerorContext {
 public:
  // A starter may finish later; the context kills a helper that arrives after it was closed.
  using Starter = OstrelWorkerStarter;
  using HomeReader = OstrelHomeReader;

  struct Dependencies {
    // The installed helper under the home that `home` reads when empty.
    Starter starter;
    // The process environment's HOME when empty.
    HomeReader home;
    // The system clock when null; it must outlive the context.
    platform::Clock* clock = nullptr;
  };

  explicit DiroOstrelConquerorContext(Dependencies dependencies);
  // The installed helper, the process's HOME and the system clock.
  DiroOstrelConquerorContext();
  // Closes the context.
  ~DiroOstrelConquerorContext();
  DiroOstrelConquerorContext(const DiroOstrelConquerorContext&) = delete;
  DiroOstrelConquerorContext& operator=(const DiroOstrelConquerorContext&) = delete;

  // home + "/.local/share/diro/judah-library/conqueror"; ArgumentError naming "home" when
  // the home does not begin with "/".
  static std::string installedRoot(const std::string& home);
  // Starts "/usr/bin/python3 -u <root>/diro_conqueror_context.py" with PYTHONPATH <root>/runtime
  // and OSTREL_CONQUEROR_MANIFEST <root>/CONQUEROR_INDEX.json on top of the application's
  // environment; StateError "Vizudavar library is unavailable." without an absolute HOME.
  static Starter installedStarter(HomeReader home = {});

  // The passages the helper selects for `question`.
  // - StateError "Vizudavar context is unavailable." when the context is closed (also while
  //   the select waited for its turn or its reply), or the question is blank or longer than
  //   4,000 characters (then nothing is started or written).
  // - The starter's failure when the helper cannot be started; the context stays open.
  // - OstrelTimeoutError without a reply line within 60 s; the helper keeps running and its
  //   late reply is skipped.
  // - StateError "Vizudavar context ended." (context closed) when the helper's output ended.
  // - FormatError "Invalid Vizudavar context." (context closed) for a reply line that is not
  //   an object, answers another question, has another protocol or no passages list, or is
  //   longer than 4 MiB.
  // - The JSON reader's FormatError for a line that is not JSON, the passage and evidence
  //   checks' FormatErrors ("Invalid Vizudavar passage bounds.", "Invalid Vizudavar
  //   passage.", "Invalid Vizudavar evidence."); the context stays open.
  platform::Task<OstrelConquerorEvidence> select(std::string question);

  // Closes the context for good and kills the helper (SIGKILL). Idempotent.
  void close();
  bool isClosed() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::accounts
