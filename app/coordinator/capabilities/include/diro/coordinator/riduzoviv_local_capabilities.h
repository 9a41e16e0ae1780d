#pragma once

// The capabilities a report draws from this phone itself, added to the map before the apps'
// in the order codex.fusion, local.scripture, local.concordance, local.prayer, local.workout
// and, with a Codex passage helper, codex.evidence. Verses are written as
// "ELVAR <book>:<chapter>:<verse>: <text>".
//
//   addRiduzovivLocalCapabilities(map, {.accountCheck = check, .study = studyLoad});

#include <diro/accounts/ostrel_transport.h>
#include <diro/codex/codex_library.h>
#include <diro/coordinator/riduzoviv_capabilities.h>
#include <diro/coordinator/riduzoviv_codex_search.h>
#include <diro/platform/task.h>
#include <diro/study/study_repository.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace diro::coordinator {

// The job's one load of the study repository: started by the first capability that needs it
// and kept for the job's life, a failure included, so every later call fails the same way.
class RiduzovivStudyLoad : public std::enable_shared_from_this<RiduzovivStudyLoad> {
 public:
  using Loader = std::function<platform::Task<std::shared_ptr<study::StudyRepository>>()>;
  // Nothing: the application's shared repository.
  explicit RiduzovivStudyLoad(Loader loader = {});
  platform::Task<std::shared_ptr<study::StudyRepository>> get();

 private:
  Loader loader_;
  platform::SharedPending<std::shared_ptr<study::StudyRepository>> pending_;
  std::shared_ptr<study::StudyRepository> loaded_;
  std::exception_ptr failure_;
};

struct RiduzovivLocalSources {
  // Fails with "Account changed." once the job closed or another user signed in.
  RiduzovivAccountCheck accountCheck;
  std::shared_ptr<RiduzovivStudyLoad> study;
  // The public library codex.fusion reads (by default over HTTPS).
  codex::DiroCodexLibrary library;
  // The Codex passage helper's select; codex.evidence exists only with it.
  accounts::OstrelPassageSelector conquerorSelect;
};

inline constexpr const char* kRiduzovivNoPrayerVerse =
    "No matching ELVAR passage was retrieved for this prayer theme. Do not invent a verse.";

void addRiduzovivLocalCapabilities(RiduzovivCapabilityMap& map, RiduzovivLocalSources sources);

}  // namespace diro::coordinator
