/*
 * Builds trimmed mail drafts and derives the keys and titles that belong to mail filters.
 */
#include <diro/programs/mail_drafts.h>

#include <diro/platform/text_helpers.h>

#include <algorithm>

namespace diro::programs {

std::optional<DiroMailDraft> DiroMailDraft::kept(std::string_view recipient, std::string_view subject,
                                                 std::string_view letter) {
  DiroMailDraft draft{platform::diroTrimmedText(recipient), platform::diroTrimmedText(subject),
                      platform::diroTrimmedText(letter)};
  // The check follows trimming, so a field of blanks alone counts as empty and no draft is made.
  if (draft.recipient.empty() || draft.subject.empty() || draft.letter.empty()) return std::nullopt;
  return draft;
}

std::string diroMailFilterKey(std::string_view label) {
  std::string key = platform::diroLowerCased(label);
  // Each space becomes its own hyphen: "Two Words" gives "mail-filter-two-words".
  std::replace(key.begin(), key.end(), ' ', '-');
  return "mail-filter-" + key;
}

std::string diroMailOutboxTitle(std::string_view filter) {
  if (filter == kDiroMailAllSources) return "Session outbox";
  return std::string(filter) + " mail";
}

}  // namespace diro::programs
