/*
 * Converts journal entries to and from JSON and holds the table of unlock periods. toJson writes
 * the five fields that fromJson requires, and fromJson refuses an entry with an empty id or an
 * unknown source. The period functions look up rows of one table, by value or by stored name, and
 * fall back to ten minutes when nothing matches.
 */
#include <diro/wellbeing/journal_entry.h>

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

#include <array>

namespace diro::wellbeing {
namespace {

struct PeriodRow {
  DiroJournalUnlockPeriod period;
  std::string_view name;
  std::string_view label;
  // Null means that no time limit applies.
  std::optional<std::chrono::seconds> duration;
};

const std::array<PeriodRow, 5>& periodRows() {
  using std::chrono::seconds;
  static const std::array<PeriodRow, 5> kRows = {{
      {DiroJournalUnlockPeriod::tenMinutes, "tenMinutes", "10 minutes", seconds(600)},
      {DiroJournalUnlockPeriod::twentyMinutes, "twentyMinutes", "20 minutes", seconds(1200)},
      {DiroJournalUnlockPeriod::thirtyMinutes, "thirtyMinutes", "30 minutes", seconds(1800)},
      {DiroJournalUnlockPeriod::oneHour, "oneHour", "1 hour", seconds(3600)},
      {DiroJournalUnlockPeriod::untilLocked, "untilLocked", "Until I lock it", std::nullopt},
  }};
  return kRows;
}

const PeriodRow& rowOf(DiroJournalUnlockPeriod period) {
  for (const PeriodRow& row : periodRows()) {
    if (row.period == period) return row;
  }
  // The first row is the shortest period, so an unknown value keeps the journal open for the least
  // time. Keep it in front.
  return periodRows().front();
}

}  // namespace

// saveConversation accepts these sources alone; fromJson also takes the note source.
bool isDiroJournalConversationSource(std::string_view source) {
  return source == "god" || source == "kaelo" || source == "livingWord" || source == "bible";
}

std::string DiroJournalEntry::title() const {
  // Without a line break find returns npos and the whole text is the title; a text that starts
  // with one has an empty title.
  const std::size_t end = text.find('\n');
  return platform::diroTrimmedText(std::string_view(text).substr(0, end));
}

platform::OrderedJson DiroJournalEntry::toJson() const {
  platform::OrderedJson json = platform::OrderedJson::object();
  json["id"] = id;
  json["text"] = text;
  json["source"] = source;
  json["createdAt"] = platform::formatIsoUtc(createdAt);
  json["updatedAt"] = platform::formatIsoUtc(updatedAt);
  return json;
}

DiroJournalEntry DiroJournalEntry::fromJson(const platform::Json& json) {
  platform::requireObject(json, "A journal entry");
  DiroJournalEntry entry;
  entry.source = platform::requireString(json, "source");
  entry.id = platform::requireString(json, "id");
  if (entry.id.empty() ||
      (entry.source != kDiroJournalNoteSource && !isDiroJournalConversationSource(entry.source))) {
    throw FormatError("Invalid journal entry.");
  }
  entry.text = platform::requireString(json, "text");
  entry.createdAt = platform::parseIsoDateTime(platform::requireString(json, "createdAt"));
  entry.updatedAt = platform::parseIsoDateTime(platform::requireString(json, "updatedAt"));
  return entry;
}

std::string_view diroJournalUnlockPeriodName(DiroJournalUnlockPeriod period) { return rowOf(period).name; }

std::string_view diroJournalUnlockPeriodLabel(DiroJournalUnlockPeriod period) { return rowOf(period).label; }

std::optional<std::chrono::seconds> diroJournalUnlockPeriodDuration(DiroJournalUnlockPeriod period) {
  return rowOf(period).duration;
}

DiroJournalUnlockPeriod diroJournalUnlockPeriodNamed(std::string_view name) {
  for (const PeriodRow& row : periodRows()) {
    // The name is what the unlock-period file holds, so renaming a row turns settings already
    // stored under it into ten minutes.
    if (row.name == name) return row.period;
  }
  return DiroJournalUnlockPeriod::tenMinutes;
}

}  // namespace diro::wellbeing
