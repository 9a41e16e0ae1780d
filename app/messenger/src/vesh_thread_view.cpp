/*
 * Prepares what a message thread shows and edits: it folds merged messages into one item per
 * visible bubble, inserts newlines at the selection and places a prayer in a draft. The item
 * builder takes parts and layout from the same snapshot when there is one.
 */
#include <diro/messenger/vesh_thread_view.h>

#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

#include <algorithm>
#include <map>
#include <set>

namespace diro::messenger {

std::vector<VeshThreadItem> veshThreadItems(const std::vector<DiroSocialMessage>& messages,
                                            const std::optional<DiroSocialBubbleSnapshot>& snapshot) {
  std::map<std::string, DiroSocialMessage> byId;
  if (snapshot) {
    byId = snapshot->parts;
  } else {
    // emplace keeps the first message when an id occurs twice.
    for (const DiroSocialMessage& message : messages) byId.emplace(message.id, message);
  }
  std::map<std::string, DiroChatBubblePart> parts;
  for (const auto& [id, message] : byId) {
    // A message that is not mergeable is withheld from the layout, so a group containing it counts
    // as incomplete and its messages stay separate.
    if (message.mergeable) parts.emplace(id, DiroChatBubblePart{id});
  }
  const DiroChatBubbleLayout layout = snapshot ? snapshot->layout : DiroChatBubbleLayout::empty();
  std::vector<std::string> ids;
  ids.reserve(messages.size());
  for (const DiroSocialMessage& message : messages) ids.push_back(message.id);
  const std::vector<std::string> visible = layout.visibleIds(ids, parts);
  const std::set<std::string> shown(visible.begin(), visible.end());

  std::vector<VeshThreadItem> items;
  for (const DiroSocialMessage& message : messages) {
    if (!shown.count(message.id)) continue;
    // With a and b grouped under a, and c alone, all mergeable, the items are a with parts a and
    // b, then c with itself as its part. A message that is not mergeable keeps an empty parts
    // list.
    VeshThreadItem item{message, {}};
    if (auto bubble = layout.partsFor(message.id, parts)) {
      for (const DiroChatBubblePart& part : *bubble) {
        auto found = byId.find(part.id);
        if (found != byId.end()) item.parts.push_back(found->second);
      }
    }
    items.push_back(std::move(item));
  }
  return items;
}

platform::TextEditingValue veshInsertNewline(const platform::TextEditingValue& value) {
  const int length = platform::utf16Length(value.text);
  int start = value.selection.start();
  int end = value.selection.end();
  // A negative offset means there is no usable selection, so the newline goes at the end of the
  // text.
  if (start < 0 || end < 0) start = end = length;
  start = std::min(start, length);
  end = std::min(end, length);
  // The selection counts UTF-16 units but the string is cut by bytes: "é" is one unit and two
  // UTF-8 bytes.
  const std::size_t from = platform::byteOffsetOfUtf16(value.text, start);
  const std::size_t to = platform::byteOffsetOfUtf16(value.text, end);
  platform::TextEditingValue next;
  next.text = value.text.substr(0, from) + "\n" + value.text.substr(to);
  // The newline is one UTF-16 unit. Replacing units 1 to 2 of "ab" gives "a" plus a newline, with
  // the caret at 2.
  next.selection = platform::TextSelection::collapsed(start + 1);
  next.composing = platform::TextRange::none();
  return next;
}

std::string veshPlacePrayer(std::string_view current, std::string_view prayer) {
  std::string trimmed = platform::diroTrimmedText(prayer);
  // A draft that is blank after trimming is replaced; otherwise it is kept untrimmed, with a blank
  // line before the prayer.
  if (platform::diroTrimmedText(current).empty()) return trimmed;
  return std::string(current) + "\n\n" + trimmed;
}

}  // namespace diro::messenger
