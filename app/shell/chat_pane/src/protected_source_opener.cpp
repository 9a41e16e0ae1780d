/*
 * Awaits the opener, turns a failure into a flag, and decides about the notice from the state at
 * that later moment.
 */
#include <diro/shell/protected_source_opener.h>

#include <diro/platform/errors.h>

namespace diro::shell {

platform::Task<void> DiroProtectedSourceOpener::open(std::string link, std::string ownerUid) const {
  // The options are copied: the home may be gone when the opener answers.
  Options options = options_;
  bool failed = false;
  try {
    // Thrown inside the try, so a missing opener is treated like a failed opening.
    if (!options.openLink) throw StateError("No link opener is configured.");
    platform::Task<void> opening = options.openLink(std::move(link));
    co_await std::move(opening);
  } catch (...) {
    failed = true;
  }
  if (!failed) co_return;
  const bool shown = options.homeShown && options.homeShown();
  // With nobody signed in this is "", which matches a link opened with an empty owner.
  const std::string asking = options.signedInUid ? options.signedInUid().value_or("") : std::string();
  if (shown && asking == ownerUid && options.showSnackBar) options.showSnackBar(kCouldNotOpen, kNoticeDuration);
}

}  // namespace diro::shell
