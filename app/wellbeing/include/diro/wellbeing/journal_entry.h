#pragma once

// The records of the PIN journal: one entry (a note the user wrote, or a saved assistant
// conversation) and the unlock periods.

#include <diro/platform/iso_time.h>
#include <diro/platform/json.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace diro::wellbeing {

// "note" is the user's own and may be edited; the others are saved conversations, read only.
inline constexpr std::string_view kDiroJournalNoteSource = "note";
// Whether `source` is one of "god", "kaelo", "livingWord", "bible".
bool isDiroJournalConversationSource(std::string_view source);

struct DiroJournalEntry {
  std::string id;
  // Exactly as saved (never trimmed).
  std::string text;
  std::string source;
  platform::UtcTime createdAt;
  platform::UtcTime updatedAt;

  // The text before the first line feed, trimmed.
  std::string title() const;
  bool isNote() const { return source == kDiroJournalNoteSource; }

  // {"id", "text", "source", "createdAt", "updatedAt"} in that order.
  platform::OrderedJson toJson() const;
  // FormatError "Invalid journal entry." for an empty id or an unknown source; FormatError for
  // a missing or mistyped member or a time that does not parse.
  static DiroJournalEntry fromJson(const platform::Json& json);

  bool operator==(const DiroJournalEntry&) const = default;
};

enum class DiroJournalUnlockPeriod { tenMinutes, twentyMinutes, thirtyMinutes, oneHour, untilLocked };

// The member's name as the period file writes it ("tenMinutes").
std::string_view diroJournalUnlockPeriodName(DiroJournalUnlockPeriod period);
// "10 minutes" ... "Until I lock it".
std::string_view diroJournalUnlockPeriodLabel(DiroJournalUnlockPeriod period);
// None for untilLocked (no automatic lock).
std::optional<std::chrono::seconds> diroJournalUnlockPeriodDuration(DiroJournalUnlockPeriod period);
// The member named `name`; tenMinutes for any other text.
DiroJournalUnlockPeriod diroJournalUnlockPeriodNamed(std::string_view name);

}  // namespace diro::wellbeing

namespace diro::wellbeing {

// A conversation to be filed once the journal is open (built by the chat pane).
struct DiroJournalDraft {
  // "god", "kaelo", "livingWord" or "bible".
  std::string source;
  std::string text;
};

}  // namespace diro::wellbeing
