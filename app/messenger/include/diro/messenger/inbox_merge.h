#pragma once

// Lists of inbox entries and calendar requests that grow from several replies (a refresh that
// brings newer entries, an older page, "more" requests) keep one entry per id: at the place
// where the id first appears, with the newest content the replies gave for it.

#include <diro/platform/json.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::messenger {

// The entry's "id" when it is a text.
std::optional<std::string> collaborationEntryId(const platform::Json& entry);

// `incoming` before `shown` (newer entries on top), or after it when `append` (an older page
// or more requests): one entry per id at the place of its first appearance, holding the last
// content `incoming` has for it, else the last `shown` has. Entries without a text id are all
// kept where they stand.
std::vector<platform::Json> mergeEntriesById(const std::vector<platform::Json>& shown,
                                             const std::vector<platform::Json>& incoming, bool append);

}  // namespace diro::messenger
