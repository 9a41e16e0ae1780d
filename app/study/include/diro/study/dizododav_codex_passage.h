#pragma once

// The published Codex text a personal study cites: from a book read for a search entry, the
// window of words around the first keyword found in a usable paragraph. A window starts at most
// 75 words before the keyword (never before its paragraph), stays inside the paragraph and holds
// at most 200 words; headings never open one, but their words count toward the book's word
// offsets.
//
//   std::optional<OstrelConquerorPassage> cited = dizododavCodexPassage(entry.id(), book, keywords);

#include <diro/accounts/ostrel_conqueror_evidence.h>
#include <diro/codex/codex_records.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::study {

// The passage of the first block with a window, or none. FormatError "Published Codex book
// identity mismatch." when the book is not the entry's; the passage's own FormatError when the
// window breaks the passage limits (its text over 16,000 characters, for instance).
std::optional<accounts::OstrelConquerorPassage> dizododavCodexPassage(const std::string& entryId,
                                                                     const codex::DiroCodexBook& book,
                                                                     const std::vector<std::string>& keywords);

}  // namespace diro::study
