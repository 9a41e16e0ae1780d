/*
 * Learns a writer's habits from commits, undone corrections and typing intervals, and derives from
 * them the words to protect. The observe methods update the counters and word lists; snapshot
 * builds the protected set on demand and caches it, and the methods that change those words drop
 * the cache. toJson and fromJson carry the state to and from storage, and reading accepts a stored
 * profile whole or answers with the empty one.
 */
#include <diro/correction/wendril_profile.h>
#include <diro/correction/wendril_text.h>

#include "wendril_pattern.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace diro::correction {
namespace {

using platform::Json;
using platform::OrderedJson;

// Reading and writing both walk this list, so a register left out of it loses its count on saving.
// Adding one makes stored profiles without that count read as empty.
constexpr std::array<DiroWendrilRegister, 3> kRegisters = {
    DiroWendrilRegister::neutral, DiroWendrilRegister::formal, DiroWendrilRegister::conversational};

const WendrilPattern& wordPattern() {
  // A word has 2 to 64 characters: a letter, then 1 to 63 letters, digits or apostrophes. A run of
  // 70 letters therefore yields two words, of 64 and 6.
  static const WendrilPattern pattern("[A-Za-z][A-Za-z0-9']{1,63}", WendrilPattern::Case::sensitive);
  return pattern;
}

std::vector<std::string> wordsOf(std::string_view text) {
  const std::u16string units = toUtf16(text);
  std::vector<std::string> words;
  for (const Utf16Match& match : wordPattern().allMatches(units)) {
    words.push_back(toUtf8(std::u16string_view(units).substr(match.start, match.end - match.start)));
  }
  return words;
}

// Exactly one match of the word pattern covering the whole text.
bool isWholeWord(std::string_view text) {
  const std::u16string units = toUtf16(text);
  const std::vector<Utf16Match> matches = wordPattern().allMatches(units);
  // Matches run left to right, so the first one settles it: for 65 letters it ends at 64, and the
  // text is refused.
  return !matches.empty() && matches.front().start == 0 && matches.front().end == static_cast<int>(units.size());
}

bool isAsciiAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Some occurrence of `word` in `text` has no ASCII letter or digit right before or after it.
bool containsWholeToken(std::string_view text, std::string_view word) {
  // Searching on from at + 1 also tries overlapping occurrences. "iOS" is not found in "iOS17",
  // since a digit follows it, but is found in "iOS17 iOS". An apostrophe counts as a boundary, so
  // "don" is found in "don't".
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const bool before = at > 0 && isAsciiAlphanumeric(text[at - 1]);
    const std::size_t after = at + word.size();
    if (!before && !(after < text.size() && isAsciiAlphanumeric(text[after]))) return true;
  }
  return false;
}

std::optional<std::int64_t> integerOf(const Json* value) {
  if (value == nullptr) return std::nullopt;
  // The unsigned case comes first because is_number_integer is true for unsigned numbers too, and
  // one above the signed maximum would not survive the conversion. A fraction such as 1.0 is no
  // integer here.
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  return std::nullopt;
}

const Json* memberOf(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::int64_t> integerIn(const Json& object, const char* key, std::int64_t low, std::int64_t high) {
  const std::optional<std::int64_t> value = integerOf(memberOf(object, key));
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

}  // namespace

bool DiroWendrilProfile::isPreferenceCandidate(std::string_view word) {
  static const WendrilPattern capitals("[A-Z].*[A-Z]|[a-z][A-Z]", WendrilPattern::Case::sensitive);
  static const WendrilPattern tripled("([A-Za-z])\\1\\1", WendrilPattern::Case::ignored);
  if (!isWholeWord(word)) return false;
  // Any one sign of deliberate spelling is enough: an apostrophe ("don't"), two capitals ("NASA"),
  // a capital right after a small letter ("iPhone"), or one letter three times in a row whatever
  // its case ("Sooo"). "Hello" has none of them.
  return word.find('\'') != std::string_view::npos || capitals.matches(word) || tripled.matches(word);
}

DiroWendrilProfile DiroWendrilProfile::fromJson(const Json& value) {
  try {
    // Fields are filled into a local profile, so a failure halfway through returns empty() and not
    // a partly read state.
    DiroWendrilProfile profile;
    if (!value.is_object() || integerOf(memberOf(value, "version")) != std::optional<std::int64_t>(1)) return empty();
    const auto totalCommits = integerIn(value, "totalCommits", 0, kNoLimit);
    const auto ordinal = integerIn(value, "ordinal", 0, kNoLimit);
    if (!totalCommits || !ordinal) return empty();
    profile.totalCommits_ = *totalCommits;
    profile.ordinal_ = *ordinal;

    const Json* registers = memberOf(value, "registers");
    if (registers == nullptr || !registers->is_object()) return empty();
    for (DiroWendrilRegister member : kRegisters) {
      const auto count = integerIn(*registers, registerName(member), 0, kNoLimit);
      if (!count) return empty();
      profile.registers_[static_cast<std::size_t>(member)] = *count;
    }

    const Json* tokens = memberOf(value, "tokens");
    if (tokens == nullptr || !tokens->is_object() || tokens->size() > kMaxWords) return empty();
    for (const auto& [word, memory] : tokens->items()) {
      if (!isPreferenceCandidate(word) || !memory.is_object()) return empty();
      // The count starts at 1 because observeCommit stores a word only together with its first
      // use.
      const auto count = integerIn(memory, "count", 1, kMaxCount);
      const auto lastUsed = integerIn(memory, "lastUsed", 0, kNoLimit);
      if (!count || !lastUsed) return empty();
      profile.tokens_[word] = TokenMemory{*count, *lastUsed};
    }

    const Json* reverted = memberOf(value, "revertedTokens");
    if (reverted != nullptr && !reverted->is_null()) {
      if (!reverted->is_array() || reverted->size() > kMaxWords) return empty();
      for (const Json& word : *reverted) {
        // Unlike the tokens above, these need not be preference candidates, since observeReverted
        // remembers any whole word.
        if (!word.is_string() || !isWholeWord(word.get_ref<const std::string&>())) return empty();
        const std::string& text = word.get_ref<const std::string&>();
        // A repeated word keeps its first place; the order matters because observeReverted drops
        // words from the front. The size limit above counts the repeats.
        if (std::find(profile.revertedTokens_.begin(), profile.revertedTokens_.end(), text) ==
            profile.revertedTokens_.end()) {
          profile.revertedTokens_.push_back(text);
        }
      }
    }

    const Json* cadence = memberOf(value, "cadence");
    // Cadence, like the reverted words, may be missing or null and then keeps its defaults;
    // registers and tokens must be present.
    if (cadence != nullptr && !cadence->is_null()) {
      if (!cadence->is_object()) return empty();
      const auto samples = integerIn(*cadence, "samples", 0, kMaxSamples);
      const auto microseconds = integerIn(*cadence, "microseconds", 0, kMaxMicroseconds);
      if (!samples || !microseconds) return empty();
      profile.samples_ = *samples;
      profile.microseconds_ = *microseconds;
    }
    return profile;
  } catch (...) {
    return empty();
  }
}

OrderedJson DiroWendrilProfile::toJson() const {
  OrderedJson tokens = OrderedJson::object();
  // std::map orders the words by bytes, which for these ASCII words is code-unit order.
  for (const auto& [word, memory] : tokens_) tokens[word] = OrderedJson{{"count", memory.count}, {"lastUsed", memory.lastUsed}};
  OrderedJson registers = OrderedJson::object();
  for (DiroWendrilRegister member : kRegisters) registers[registerName(member)] = registerCount(member);
  OrderedJson json = OrderedJson::object();
  json["version"] = 1;
  // Written in list order, oldest first, so that trimming after a reload still removes the oldest
  // words.
  json["revertedTokens"] = revertedTokens_;
  json["cadence"] = OrderedJson{{"samples", samples_}, {"microseconds", microseconds_}};
  json["totalCommits"] = totalCommits_;
  json["ordinal"] = ordinal_;
  json["registers"] = std::move(registers);
  json["tokens"] = std::move(tokens);
  return json;
}

std::string DiroWendrilProfile::toMarkdown() const {
  const double meanMilliseconds =
      samples_ == 0 ? 0.0 : static_cast<double>(microseconds_) / static_cast<double>(samples_) / 1000.0;
  char mean[64];
  std::snprintf(mean, sizeof mean, "%.1f", meanMilliseconds);
  std::string words;
  for (const std::string& word : snapshot().protectedWords) {
    if (!words.empty()) words += ", ";
    words += word;
  }
  return "# Wendril\n\nLocal writing preferences; no message history or model weights.\n\n"
         "Committed observations: " + std::to_string(totalCommits_) + "\n\n" +
         "Typing samples: " + std::to_string(samples_) + "\n\n" +
         "Mean interval: " + mean + " ms\n\n" +
         "Protected words: " + words + "\n";
}

void DiroWendrilProfile::observeTyping(std::chrono::microseconds interval) {
  using std::chrono::duration_cast;
  // duration_cast cuts fractions off, so 9,999 microseconds count as 9 ms and are ignored, while
  // 10,000 are kept. At the upper end 9,999,999 still count as 9 s and are kept. Negative
  // intervals fall out here as well.
  if (duration_cast<std::chrono::milliseconds>(interval).count() < 10) return;
  if (duration_cast<std::chrono::seconds>(interval).count() >= 10) return;
  // Once the sample limit is reached the sum stops growing too, so the mean stays where it is.
  if (samples_ >= kMaxSamples) return;
  ++samples_;
  microseconds_ += interval.count();
}

void DiroWendrilProfile::observeCommit(std::string_view committedText, std::string_view typedText,
                                       DiroWendrilRegister writingRegister) {
  // References that snapshot() handed out earlier end here, as they point into the cached value.
  snapshot_.reset();
  ++totalCommits_;
  // Raised before the words are recorded, so that each word of this commit carries the new number
  // and ranks as the most recent.
  ++ordinal_;
  ++registers_[static_cast<std::size_t>(writingRegister)];
  std::map<std::string, bool> counts;
  for (const std::string& word : wordsOf(typedText)) {
    auto decided = counts.find(word);
    if (decided == counts.end()) {
      // The verdict is worked out once per distinct word, while the count below rises for each
      // occurrence: "iOS iOS" typed and "iOS" committed adds 2. A typed word that is missing from
      // the committed text is not learned.
      decided = counts.emplace(word, isPreferenceCandidate(word) && containsWholeToken(committedText, word)).first;
    }
    if (!decided->second) continue;
    auto [memory, added] = tokens_.try_emplace(word, TokenMemory{0, 0});
    memory->second.count = std::min(memory->second.count + 1, kMaxCount);
    memory->second.lastUsed = ordinal_;
  }
  if (tokens_.size() <= kMaxWords) return;
  std::vector<std::pair<std::int64_t, std::string>> byAge;
  for (const auto& [word, memory] : tokens_) byAge.emplace_back(memory.lastUsed, word);
  // Pairs sort by last use and then by the word's bytes, so the longest unused words go first and
  // ties fall the same way each time. One commit can add several words, hence a count of excess
  // entries.
  std::sort(byAge.begin(), byAge.end());
  const std::size_t excess = tokens_.size() - kMaxWords;
  for (std::size_t i = 0; i < excess; ++i) tokens_.erase(byAge[i].second);
}

void DiroWendrilProfile::observeReverted(std::string_view correctedText, std::string_view restoredText) {
  bool changed = false;
  std::set<std::string> decided;
  for (const std::string& word : wordsOf(restoredText)) {
    if (!decided.insert(word).second) continue;
    // A word that is also in the corrected text was not what the undo brought back. With "the cat"
    // corrected and "teh cat" restored, only "teh" is remembered.
    if (containsWholeToken(correctedText, word)) continue;
    if (std::find(revertedTokens_.begin(), revertedTokens_.end(), word) != revertedTokens_.end()) continue;
    revertedTokens_.push_back(word);
    changed = true;
  }
  // New words are appended, so the front holds the oldest.
  while (revertedTokens_.size() > kMaxWords) {
    revertedTokens_.erase(revertedTokens_.begin());
    changed = true;
  }
  if (changed) snapshot_.reset();
}

const DiroWendrilProfileSnapshot& DiroWendrilProfile::snapshot() const {
  if (!snapshot_) {
    DiroWendrilProfileSnapshot built;
    for (const auto& [word, memory] : tokens_) {
      // A typed word has to reach kProtectingUses first, whereas a reverted word is protected from
      // its first undo.
      if (memory.count >= kProtectingUses) built.protectedWords.insert(word);
    }
    built.protectedWords.insert(revertedTokens_.begin(), revertedTokens_.end());
    snapshot_ = std::move(built);
  }
  // The reference stays valid until an observation resets the cache, so a caller that needs the
  // words for longer must copy them.
  return *snapshot_;
}

}  // namespace diro::correction
