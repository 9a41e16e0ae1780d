/*
 * Turns one mailbox entry from JSON into a DiroMailboxItem and defines which identifiers and mail
 * names are well formed. fromMap gives up with a FormatError on the first bad member, so it never
 * returns a half-filled item.
 */
#include <diro/messenger/mail_records.h>

#include "mail_text.h"
#include <diro/platform/errors.h>

namespace diro::messenger {
namespace {

constexpr const char* kInvalidItem = "DIRO Mail returned an invalid item.";
constexpr const char* kInvalidShareLinks = "DIRO Mail returned invalid share links.";

bool isAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isLowerLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The member is required, so a missing list fails while an empty one passes. The bound of 10 is
// checked before anything is copied.
std::vector<std::string> shareRefsOf(const platform::Json& map) {
  auto found = map.find("veshShareRefs");
  if (found == map.end() || !found->is_array() || found->size() > 10) throw FormatError(kInvalidShareLinks);
  std::vector<std::string> refs;
  refs.reserve(found->size());
  for (const platform::Json& ref : *found) {
    if (!ref.is_string() || !isDiroMailIdentifier(ref.get_ref<const std::string&>())) {
      throw FormatError(kInvalidShareLinks);
    }
    refs.push_back(ref.get<std::string>());
  }
  return refs;
}

// An empty text passes, and unlike mailMemberText nothing is trimmed or converted.
std::string requiredText(const platform::Json& map, const char* key) {
  auto found = map.find(key);
  if (found == map.end() || !found->is_string()) throw FormatError(kInvalidItem);
  return found->get<std::string>();
}

}  // namespace

std::string_view diroMailFolderWireName(DiroMailFolder folder) {
  switch (folder) {
    case DiroMailFolder::inbox:
      return "inbox";
    case DiroMailFolder::sent:
      return "sent";
    case DiroMailFolder::drafts:
      return "drafts";
  }
  return "inbox";
}

// One to 128 ASCII characters, the first a letter or digit: "a:1" passes, ":a1" does not.
bool isDiroMailIdentifier(std::string_view text) {
  if (text.empty() || text.size() > 128 || !isAsciiLetterOrDigit(text.front())) return false;
  for (char c : text.substr(1)) {
    if (!isAsciiLetterOrDigit(c) && c != '.' && c != '_' && c != ':' && c != '-') return false;
  }
  return true;
}

// Upper case is refused, so a caller that allows it must lower-case first. Dots, dashes and
// underscores may stand only inside: "a.b" passes, "ab." fails.
bool isDiroMailName(std::string_view text) {
  if (text.size() < 3 || text.size() > 32) return false;
  if (!isLowerLetterOrDigit(text.front()) || !isLowerLetterOrDigit(text.back())) return false;
  for (char c : text) {
    if (!isLowerLetterOrDigit(c) && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

DiroMailboxItem DiroMailboxItem::fromMap(const platform::Json& map, DiroMailFolder folder) {
  DiroMailboxItem item;
  item.isDraft = folder == DiroMailFolder::drafts;
  // A numeric id is accepted as its text, 42 as "42", while an absent one becomes empty and fails
  // the next check.
  item.id = mailMemberText(map, item.isDraft ? "draftId" : "messageId");
  if (!isDiroMailIdentifier(item.id)) throw FormatError(kInvalidItem);
  item.shareRefs = shareRefsOf(map);
  item.subject = requiredText(map, "subject");
  item.body = requiredText(map, "body");
  item.from = mailMemberText(map, "from");
  item.to = mailMemberText(map, "to");
  return item;
}

}  // namespace diro::messenger
