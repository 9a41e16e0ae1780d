#pragma once

// The records of DIRO Mail: the three folders, one loaded folder (DiroMailbox), one message or
// draft in it (DiroMailboxItem) and the answer to a claimed mail name (DiroMailIdentity), with
// the text rules their ids and names follow. All are plain immutable values.

#include <diro/platform/json.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::messenger {

enum class DiroMailFolder { inbox, sent, drafts };

inline constexpr DiroMailFolder kDiroMailFolders[] = {DiroMailFolder::inbox, DiroMailFolder::sent,
                                                      DiroMailFolder::drafts};

// "inbox", "sent", "drafts".
std::string_view diroMailFolderWireName(DiroMailFolder folder);

struct DiroMailboxItem {
  // The message id (inbox and sent) or the draft id (drafts).
  std::string id;
  // As the backend gives them, trimmed; empty when absent.
  std::string from;
  std::string to;
  // Untrimmed; may be empty.
  std::string subject;
  std::string body;
  // 0 to 10 share references.
  std::vector<std::string> shareRefs;
  bool isDraft = false;

  // One element of a "getDiroMailbox" item list; FormatError with the user's sentence when it
  // breaks a rule ("DIRO Mail returned an invalid item." or "... invalid share links.").
  static DiroMailboxItem fromMap(const platform::Json& map, DiroMailFolder folder);

  friend bool operator==(const DiroMailboxItem&, const DiroMailboxItem&) = default;
};

struct DiroMailbox {
  // The user holds a mail name.
  bool claimed = false;
  // The mailbox address, trimmed; none when the reply has none.
  std::optional<std::string> address;
  DiroMailFolder folder = DiroMailFolder::inbox;
  // In reply order.
  std::vector<DiroMailboxItem> items;

  friend bool operator==(const DiroMailbox&, const DiroMailbox&) = default;
};

struct DiroMailIdentity {
  std::string mailName;
  std::string address;

  friend bool operator==(const DiroMailIdentity&, const DiroMailIdentity&) = default;
};

// Message ids, draft ids and share references: 1 to 128 of letters, digits, ".", "_", ":"
// and "-", the first a letter or digit.
bool isDiroMailIdentifier(std::string_view text);
// 3 to 32 of lower-case letters, digits, ".", "_" and "-", beginning and ending with a letter
// or digit.
bool isDiroMailName(std::string_view text);

}  // namespace diro::messenger
