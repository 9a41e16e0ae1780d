#pragma once

// What a conversation thread shows, worked out afresh on every rebuild from the session's
// message list and the last bubble snapshot: the messages listed on their own (merged ones
// stand inside their root's bubble while the whole bubble is loaded), each with the parts
// its bubble draws. Also the composer's text steps that do not need a field: the line break
// of Shift+Enter and the placing of a chosen prayer.

#include <diro/messenger/social_records.h>
#include <diro/platform/text_editing.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::messenger {

struct VeshThreadItem {
  DiroSocialMessage message;
  // The messages of its bubble in bubble order, itself first (itself alone for a lone
  // mergeable message); empty when the bubble cannot be drawn or the message never merges.
  std::vector<DiroSocialMessage> parts;

  friend bool operator==(const VeshThreadItem&, const VeshThreadItem&) = default;
};

// `messages`: the session's list for the chat (oldest first); `snapshot`: the last successful
// refresh, if any. The items come in list order.
std::vector<VeshThreadItem> veshThreadItems(const std::vector<DiroSocialMessage>& messages,
                                            const std::optional<DiroSocialBubbleSnapshot>& snapshot);

// The selection (or, without one, the end of the text) replaced by one line break, the caret
// just after it, nothing composed.
platform::TextEditingValue veshInsertNewline(const platform::TextEditingValue& value);

// The composer's text once a prayer is placed: the current text, a blank line and the
// prayer trimmed; the trimmed prayer alone when the current text is blank.
std::string veshPlacePrayer(std::string_view current, std::string_view prayer);

}  // namespace diro::messenger
