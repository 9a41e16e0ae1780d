#pragma once

// Verse memory's values: the four milestones (VerseMemoryLevel), a chosen verse
// (RememberedVerse), its practice count (VerseMemoryProgress) and everything one account keeps
// (RememberThatVerseState). All are immutable values; every change makes a new one.
//
//   RememberThatVerseState next = state.select(verse);
//   VerseMemoryProgress counted = next.progressOf(verse.id()).confirmSpoken();

#include <diro/platform/json.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::bible {

// In level order: goals, claims and badges all follow it.
enum class VerseMemoryLevel { novice, apprentice, expert, master };

inline constexpr std::array<VerseMemoryLevel, 4> kVerseMemoryLevels = {
    VerseMemoryLevel::novice, VerseMemoryLevel::apprentice, VerseMemoryLevel::expert, VerseMemoryLevel::master};
// The highest milestone's count is also the cap on repetitions.
inline constexpr int kVerseRepetitionCap = 1000;

// "novice": what is stored and what the reward claim sends.
std::string_view memberName(VerseMemoryLevel level);
std::optional<VerseMemoryLevel> levelNamed(std::string_view name);
// "Verse Novice".
std::string_view label(VerseMemoryLevel level);
// 100, 250, 500, 1000.
int repetitionsFor(VerseMemoryLevel level);
// The Rings the badge shows: 100,000 to 1,000,000.
long long ringRewardOf(VerseMemoryLevel level);

struct RememberedVerse {
  std::string book;  // a canonical name of the second Bible text
  int chapter = 0;
  int verse = 0;
  std::string text;

  // "John:3:16": keys the state and is sent with a reward claim.
  std::string id() const;
  // "John 3:16": shown and searched.
  std::string reference() const;
  platform::OrderedJson toJson() const;
  // FormatError unless "book" and "text" are strings and "chapter" and "verse" integers.
  static RememberedVerse fromJson(const platform::OrderedJson& object);

  bool operator==(const RememberedVerse& other) const { return id() == other.id() && text == other.text; }
};

class VerseMemoryProgress {
 public:
  static VerseMemoryProgress start(std::string verseId);
  // "verseId" must be a string (else FormatError); other members are read leniently.
  static VerseMemoryProgress fromJson(const platform::OrderedJson& object);
  platform::OrderedJson toJson() const;

  const std::string& verseId() const { return verseId_; }
  int repetitions() const { return repetitions_; }
  // In the order the levels were added.
  const std::vector<VerseMemoryLevel>& claimedLevels() const { return claimedLevels_; }

  // One more repetition, held at the cap.
  VerseMemoryProgress confirmSpoken() const;
  // The same progress with `level` among the claimed ones.
  VerseMemoryProgress claiming(VerseMemoryLevel level) const;
  // The level being worked towards (master once every level is reached).
  VerseMemoryLevel selectedGoal() const;
  int remaining() const;
  bool reached(VerseMemoryLevel level) const { return repetitions_ >= repetitionsFor(level); }
  // Reached and not yet claimed, in level order.
  std::vector<VerseMemoryLevel> unclaimedLevels() const;

  // The order of claimed levels does not matter.
  bool operator==(const VerseMemoryProgress& other) const;

 private:
  VerseMemoryProgress(std::string verseId, int repetitions, std::vector<VerseMemoryLevel> claimed)
      : verseId_(std::move(verseId)), repetitions_(repetitions), claimedLevels_(std::move(claimed)) {}

  std::string verseId_;
  int repetitions_ = 0;
  std::vector<VerseMemoryLevel> claimedLevels_;
};

class RememberThatVerseState {
 public:
  RememberThatVerseState() = default;  // the empty state

  // The stored object. FormatError when a verse or progress object is malformed, or "verses"
  // or "progress" is neither a list nor null; see the store for what load() makes of that.
  static RememberThatVerseState fromJson(const platform::OrderedJson& object);
  platform::OrderedJson toJson() const;

  // In the order first chosen (the Verse Bank).
  const std::vector<RememberedVerse>& verses() const { return verses_; }
  // In the order first recorded.
  const std::vector<VerseMemoryProgress>& progress() const { return progress_; }
  const std::optional<std::string>& activeVerseId() const { return activeVerseId_; }

  const RememberedVerse* verseWithId(std::string_view id) const;
  const VerseMemoryProgress* progressOf(std::string_view verseId) const;
  std::optional<RememberedVerse> activeVerse() const;

  // `verse` saved (a saved one keeps its place and progress) and active.
  RememberThatVerseState select(const RememberedVerse& verse) const;
  // That verse's progress replaced (or added).
  RememberThatVerseState update(const VerseMemoryProgress& progress) const;

  bool operator==(const RememberThatVerseState&) const = default;

 private:
  std::vector<RememberedVerse> verses_;
  std::vector<VerseMemoryProgress> progress_;
  std::optional<std::string> activeVerseId_;
};

// The saved progress of a verse, or a started one when none is saved.
VerseMemoryProgress progressOrStart(const RememberThatVerseState& state, const std::string& verseId);

}  // namespace diro::bible
