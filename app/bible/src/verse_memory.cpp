/*
 * Holds the memorising state: the saved verses, the spoken repetitions and claimed levels of each,
 * and which verse is active. The three parts are tied together by the verse id, a string built
 * from book, chapter and verse. State and progress act as values: select, update, confirmSpoken
 * and claiming return a changed copy, so a caller has to keep the result and pass new progress
 * back through update. Reading JSON is strict about what identifies a verse and lenient about the
 * rest, and it drops progress or an active id whose verse is not saved.
 */
#include <diro/bible/verse_memory.h>

#include <diro/platform/errors.h>

#include <algorithm>
#include <limits>

namespace diro::bible {
namespace {

// The member name is what goes into the saved JSON and is matched again on reading, so changing
// one would make claims already stored under it unknown. The label is not used for storage.
struct LevelFacts {
  std::string_view member, label;
  int repetitions;
  long long rings;
};

// factsOf indexes this table with the level's numeric value, so the rows must follow the
// enumerators. The reward is 1,000 rings per repetition in each row, for example 250 repetitions
// and 250,000 rings.
constexpr LevelFacts kFacts[] = {
    {"novice", "Verse Novice", 100, 100'000},
    {"apprentice", "Verse Apprentice", 250, 250'000},
    {"expert", "Verse Expert", 500, 500'000},
    {"master", "Verse Master", 1000, 1'000'000},
};

const LevelFacts& factsOf(VerseMemoryLevel level) { return kFacts[static_cast<int>(level)]; }

// A JSON integer (no fraction, no exponent) that fits an int.
std::optional<int> intOf(const platform::OrderedJson& value) {
  if (!value.is_number_integer()) return std::nullopt;
  // Unsigned values are compared in their own type, since one above the signed 64-bit range would
  // not survive being read as signed. 2147483647 passes and 2147483648 gives nothing.
  if (value.is_number_unsigned()) {
    auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(number);
  }
  auto number = value.get<std::int64_t>();
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(number);
}

// Gives a null pointer for an absent key, but a real pointer to a JSON null for a key that holds
// null. The pointer looks into the object, so it must not outlive it.
const platform::OrderedJson* memberOf(const platform::OrderedJson& object, const char* key) {
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// "verses" and "progress": absent or null is none; a list is read; anything else rejects all.
const platform::OrderedJson* listMember(const platform::OrderedJson& object, const char* key) {
  const platform::OrderedJson* list = memberOf(object, key);
  if (!list || list->is_null()) return nullptr;
  if (!list->is_array()) throw FormatError(std::string("The verse memory's \"") + key + "\" is not a list.");
  return list;
}

}  // namespace

std::string_view memberName(VerseMemoryLevel level) { return factsOf(level).member; }
std::string_view label(VerseMemoryLevel level) { return factsOf(level).label; }
int repetitionsFor(VerseMemoryLevel level) { return factsOf(level).repetitions; }
long long ringRewardOf(VerseMemoryLevel level) { return factsOf(level).rings; }

// The inverse of memberName, matched exactly: "expert" is found, while "Expert" and "Verse Expert"
// are not.
std::optional<VerseMemoryLevel> levelNamed(std::string_view name) {
  for (VerseMemoryLevel level : kVerseMemoryLevels) {
    if (memberName(level) == name) return level;
  }
  return std::nullopt;
}

// John 3:16 becomes "John:3:16". Saved progress and the active id hold this string, so a new
// format would cut them off from their verses.
std::string RememberedVerse::id() const {
  return book + ":" + std::to_string(chapter) + ":" + std::to_string(verse);
}

// The readable form, "John 3:16", which the catalogue search also looks through.
std::string RememberedVerse::reference() const {
  return book + " " + std::to_string(chapter) + ":" + std::to_string(verse);
}

platform::OrderedJson RememberedVerse::toJson() const {
  platform::OrderedJson object = platform::OrderedJson::object();
  object["book"] = book;
  object["chapter"] = chapter;
  object["verse"] = verse;
  object["text"] = text;
  return object;
}

RememberedVerse RememberedVerse::fromJson(const platform::OrderedJson& object) {
  const platform::OrderedJson* book = memberOf(object, "book");
  const platform::OrderedJson* text = memberOf(object, "text");
  const platform::OrderedJson* chapter = memberOf(object, "chapter");
  const platform::OrderedJson* verse = memberOf(object, "verse");
  std::optional<int> chapterNumber = chapter ? intOf(*chapter) : std::nullopt;
  std::optional<int> verseNumber = verse ? intOf(*verse) : std::nullopt;
  // The pointers are tested before they are followed. One missing or wrongly typed field refuses
  // the verse, so a number written as a string or with a fraction does too; there is no default
  // for any of the four.
  if (!book || !book->is_string() || !text || !text->is_string() || !chapterNumber || !verseNumber) {
    throw FormatError("A remembered verse is malformed.");
  }
  return {book->get<std::string>(), *chapterNumber, *verseNumber, text->get<std::string>()};
}

// Zero repetitions and no claimed level, the state of a verse that was just chosen.
VerseMemoryProgress VerseMemoryProgress::start(std::string verseId) { return {std::move(verseId), 0, {}}; }

// The verse id is the one required field, since progress without it belongs to nothing. A missing
// or unusable count becomes 0 and unusable claims are skipped.
VerseMemoryProgress VerseMemoryProgress::fromJson(const platform::OrderedJson& object) {
  const platform::OrderedJson* verseId = memberOf(object, "verseId");
  if (!verseId || !verseId->is_string()) throw FormatError("A verse's progress has no verse id.");
  int repetitions = 0;
  if (const platform::OrderedJson* stored = memberOf(object, "repetitions"); stored && stored->is_number_integer()) {
    // The limit is applied in 64 bits before narrowing to int. Narrowing first would turn
    // 4294967297 into 1, whereas here it becomes the cap. The signed branch also lifts a negative
    // count, such as -5, to 0.
    if (stored->is_number_unsigned()) {
      repetitions = static_cast<int>(std::min<std::uint64_t>(stored->get<std::uint64_t>(), kVerseRepetitionCap));
    } else {
      repetitions = static_cast<int>(std::clamp<std::int64_t>(stored->get<std::int64_t>(), 0, kVerseRepetitionCap));
    }
  }
  std::vector<VerseMemoryLevel> claimed;
  if (const platform::OrderedJson* levels = memberOf(object, "claimedLevels"); levels && levels->is_array()) {
    for (const platform::OrderedJson& item : *levels) {
      if (!item.is_string()) continue;
      std::optional<VerseMemoryLevel> level = levelNamed(item.get<std::string>());
      // Names that match no level are ignored, and a repeated level is kept once, which operator==
      // relies on.
      if (level && std::find(claimed.begin(), claimed.end(), *level) == claimed.end()) claimed.push_back(*level);
    }
  }
  return {verseId->get<std::string>(), repetitions, std::move(claimed)};
}

platform::OrderedJson VerseMemoryProgress::toJson() const {
  platform::OrderedJson object = platform::OrderedJson::object();
  object["verseId"] = verseId_;
  object["repetitions"] = repetitions_;
  platform::OrderedJson levels = platform::OrderedJson::array();
  // Levels are written by name rather than by number, which is the form levelNamed reads back.
  for (VerseMemoryLevel level : claimedLevels_) levels.push_back(std::string(memberName(level)));
  object["claimedLevels"] = std::move(levels);
  return object;
}

// Adds one spoken repetition and stays at the cap once it is there. The claims are carried over
// unchanged.
VerseMemoryProgress VerseMemoryProgress::confirmSpoken() const {
  return {verseId_, std::min(repetitions_ + 1, kVerseRepetitionCap), claimedLevels_};
}

// Claiming a level twice leaves a single entry. The method does not look at the repetitions;
// unclaimedLevels is what tells which levels are due.
VerseMemoryProgress VerseMemoryProgress::claiming(VerseMemoryLevel level) const {
  std::vector<VerseMemoryLevel> claimed = claimedLevels_;
  if (std::find(claimed.begin(), claimed.end(), level) == claimed.end()) claimed.push_back(level);
  return {verseId_, repetitions_, std::move(claimed)};
}

VerseMemoryLevel VerseMemoryProgress::selectedGoal() const {
  for (VerseMemoryLevel level : kVerseMemoryLevels) {
    // Strictly greater, so reaching a threshold moves the goal on: 99 repetitions aim at novice,
    // 100 already aim at apprentice. This needs kVerseMemoryLevels to run from the lowest
    // threshold to the highest.
    if (repetitionsFor(level) > repetitions_) return level;
  }
  // From 1000 repetitions on there is no higher goal, so master stays selected.
  return VerseMemoryLevel::master;
}

// With 120 repetitions the goal is apprentice, and 250 - 120 leaves 130. Once master is reached
// the difference is zero or less, and the clamp keeps it at 0.
int VerseMemoryProgress::remaining() const {
  return std::clamp(repetitionsFor(selectedGoal()) - repetitions_, 0, kVerseRepetitionCap);
}

// More than one level can be due at once if earlier ones were never claimed. They come in the
// order of kVerseMemoryLevels, not in the order they were claimed or stored.
std::vector<VerseMemoryLevel> VerseMemoryProgress::unclaimedLevels() const {
  std::vector<VerseMemoryLevel> levels;
  for (VerseMemoryLevel level : kVerseMemoryLevels) {
    if (reached(level) && std::find(claimedLevels_.begin(), claimedLevels_.end(), level) == claimedLevels_.end()) {
      levels.push_back(level);
    }
  }
  return levels;
}

bool VerseMemoryProgress::operator==(const VerseMemoryProgress& other) const {
  if (verseId_ != other.verseId_ || repetitions_ != other.repetitions_ ||
      claimedLevels_.size() != other.claimedLevels_.size()) {
    return false;
  }
  // The order of claims does not count. Equal sizes and a check in one direction are enough
  // because fromJson and claiming both keep duplicates out.
  return std::all_of(claimedLevels_.begin(), claimedLevels_.end(), [&](VerseMemoryLevel level) {
    return std::find(other.claimedLevels_.begin(), other.claimedLevels_.end(), level) != other.claimedLevels_.end();
  });
}

RememberThatVerseState RememberThatVerseState::fromJson(const platform::OrderedJson& object) {
  RememberThatVerseState state;
  // Verses are read before the rest because the progress and active id below are accepted by
  // looking them up among the verses.
  if (const platform::OrderedJson* verses = listMember(object, "verses")) {
    for (const platform::OrderedJson& item : *verses) {
      // An item that is not an object, such as a bare number, is passed over, but an object
      // without valid fields throws and refuses the whole state.
      if (!item.is_object()) continue;
      RememberedVerse verse = RememberedVerse::fromJson(item);
      auto same = std::find_if(state.verses_.begin(), state.verses_.end(),
                               [&](const RememberedVerse& saved) { return saved.id() == verse.id(); });
      if (same != state.verses_.end()) {
        *same = std::move(verse);  // the later value in the first item's place
      } else {
        state.verses_.push_back(std::move(verse));
      }
    }
  }
  if (const platform::OrderedJson* progress = listMember(object, "progress")) {
    for (const platform::OrderedJson& item : *progress) {
      if (!item.is_object()) continue;
      VerseMemoryProgress read = VerseMemoryProgress::fromJson(item);
      // Progress for a verse that is not saved is dropped. It has been parsed by then, so an entry
      // without a verse id still throws.
      if (!state.verseWithId(read.verseId())) continue;
      auto same = std::find_if(state.progress_.begin(), state.progress_.end(),
                               [&](const VerseMemoryProgress& kept) { return kept.verseId() == read.verseId(); });
      if (same != state.progress_.end()) {
        *same = std::move(read);
      } else {
        state.progress_.push_back(std::move(read));
      }
    }
  }
  // An active id that is missing, not a string or not among the saved verses leaves no verse
  // active instead of failing the read.
  if (const platform::OrderedJson* active = memberOf(object, "activeVerseId");
      active && active->is_string() && state.verseWithId(active->get<std::string>())) {
    state.activeVerseId_ = active->get<std::string>();
  }
  return state;
}

platform::OrderedJson RememberThatVerseState::toJson() const {
  platform::OrderedJson object = platform::OrderedJson::object();
  platform::OrderedJson verses = platform::OrderedJson::array();
  for (const RememberedVerse& verse : verses_) verses.push_back(verse.toJson());
  platform::OrderedJson progress = platform::OrderedJson::array();
  for (const VerseMemoryProgress& entry : progress_) progress.push_back(entry.toJson());
  object["verses"] = std::move(verses);
  object["progress"] = std::move(progress);
  // The key is written in both cases, with null standing for no active verse; fromJson treats that
  // null like an absent key.
  object["activeVerseId"] = activeVerseId_ ? platform::OrderedJson(*activeVerseId_) : platform::OrderedJson(nullptr);
  return object;
}

// The result points into this state's own list, so it is valid just while that state lives and its
// list is unchanged. Null means the verse is not saved.
const RememberedVerse* RememberThatVerseState::verseWithId(std::string_view id) const {
  auto found = std::find_if(verses_.begin(), verses_.end(), [&](const RememberedVerse& verse) { return verse.id() == id; });
  return found == verses_.end() ? nullptr : &*found;
}

const VerseMemoryProgress* RememberThatVerseState::progressOf(std::string_view verseId) const {
  auto found = std::find_if(progress_.begin(), progress_.end(),
                            [&](const VerseMemoryProgress& entry) { return entry.verseId() == verseId; });
  return found == progress_.end() ? nullptr : &*found;
}

// Returns a copy, so the result may outlive the state.
std::optional<RememberedVerse> RememberThatVerseState::activeVerse() const {
  if (!activeVerseId_) return std::nullopt;
  const RememberedVerse* verse = verseWithId(*activeVerseId_);
  return verse ? std::optional<RememberedVerse>(*verse) : std::nullopt;
}

// Choosing a verse that is already saved replaces its stored text but keeps its place in the list.
// The new state has the verse, its progress and the active id set together, so the active id names
// a saved verse.
RememberThatVerseState RememberThatVerseState::select(const RememberedVerse& verse) const {
  RememberThatVerseState next = *this;
  const std::string id = verse.id();
  auto same = std::find_if(next.verses_.begin(), next.verses_.end(),
                           [&](const RememberedVerse& saved) { return saved.id() == id; });
  if (same != next.verses_.end()) {
    *same = verse;
  } else {
    next.verses_.push_back(verse);
  }
  // Progress is started just when there is none, so choosing a verse again keeps its repetitions
  // and claims.
  if (!next.progressOf(id)) next.progress_.push_back(VerseMemoryProgress::start(id));
  next.activeVerseId_ = id;
  return next;
}

// Replaces the entry with the same verse id, or appends it. The verses are not consulted, so
// progress for an unsaved verse stays in memory but is dropped when the state is next read from
// JSON.
RememberThatVerseState RememberThatVerseState::update(const VerseMemoryProgress& progress) const {
  RememberThatVerseState next = *this;
  auto same = std::find_if(next.progress_.begin(), next.progress_.end(),
                           [&](const VerseMemoryProgress& entry) { return entry.verseId() == progress.verseId(); });
  if (same != next.progress_.end()) {
    *same = progress;
  } else {
    next.progress_.push_back(progress);
  }
  return next;
}

// A fresh start is returned to the caller but not added to the state; that takes a call to update.
VerseMemoryProgress progressOrStart(const RememberThatVerseState& state, const std::string& verseId) {
  const VerseMemoryProgress* saved = state.progressOf(verseId);
  return saved ? *saved : VerseMemoryProgress::start(verseId);
}

}  // namespace diro::bible
