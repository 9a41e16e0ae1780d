/*
 * Trims a conversation to its latest turns and decides which register a text is written in. The
 * turns are bounded once, on construction, while the names found in them are gathered on the first
 * request and then kept. The resolver goes by the audience first and scores the wording only when
 * that does not settle it. Limits count UTF-16 units, so UTF-8 text is converted before it is
 * measured or cut.
 */
#include <diro/correction/wendril_context.h>
#include <diro/correction/wendril_text.h>

#include "wendril_pattern.h"

#include <glib.h>

#include <algorithm>
#include <array>

namespace diro::correction {
namespace {

constexpr std::size_t kMaxTurns = 10;
constexpr int kTurnBudget = 16384;
constexpr int kUnitsPerTurn = 2048;
constexpr std::size_t kResolvedUnits = 8192;

// Keeps the front of a turn, up to the smallest of the remaining budget, kUnitsPerTurn and the
// turn's own length.
std::string keptStartOf(const std::string& turn, int budget) {
  const std::u16string units = toUtf16(turn);
  std::size_t kept = std::min<std::size_t>({static_cast<std::size_t>(budget), kUnitsPerTurn, units.size()});
  // A cut right after a high surrogate would leave half a character, so that unit goes too: 2048
  // becomes 2047.
  if (kept < units.size() && kept > 0 && isHighSurrogate(units[kept - 1])) --kept;
  return toUtf8(std::u16string_view(units).substr(0, kept));
}

// Walks from the last turn backwards so that the budget goes to the latest ones, then restores
// their order. Of 12 turns the first two are never looked at; if the others are 2048 units or
// longer, eight of them normally use up the 16384 and two more fall away.
std::vector<std::string> bounded(const std::vector<std::string>& turns) {
  const std::size_t first = turns.size() > kMaxTurns ? turns.size() - kMaxTurns : 0;
  std::vector<std::string> kept;
  int budget = kTurnBudget;
  for (std::size_t i = turns.size(); i > first && budget > 0; --i) {
    std::string piece = keptStartOf(turns[i - 1], budget);
    budget -= static_cast<int>(toUtf16(piece).size());
    kept.push_back(std::move(piece));
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

std::string lowerCase(std::string_view text) {
  // GLib returns a new buffer that has to be released with g_free, hence the copy. The length is
  // passed because a string_view need not end in a null byte.
  gchar* lower = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string out(lower);
  g_free(lower);
  return out;
}

// The text without surrounding whitespace ends with . ! or ?.
bool endsSentence(std::u16string_view units) {
  std::size_t end = units.size();
  while (end > 0 && g_unichar_isspace(units[end - 1])) --end;
  return end > 0 && (units[end - 1] == u'.' || units[end - 1] == u'!' || units[end - 1] == u'?');
}

}  // namespace

const char* registerName(DiroWendrilRegister value) {
  switch (value) {
    case DiroWendrilRegister::neutral: return "neutral";
    case DiroWendrilRegister::formal: return "formal";
    case DiroWendrilRegister::conversational: return "conversational";
  }
  return "neutral";
}

DiroWendrilConversation::DiroWendrilConversation(std::string id, const std::vector<std::string>& turns)
    : id_(std::move(id)), turns_(bounded(turns)) {}

// Collects words in which a lower-case ASCII letter is directly followed by a capital, such as
// "fooBar". The returned reference points into this object's cache and must not outlive it.
const std::set<std::string>& DiroWendrilConversation::familiarNames() const {
  if (!familiarNames_) {
    static const WendrilPattern mixedCase("\\b[A-Za-z]*[a-z][A-Z][A-Za-z]*\\b", WendrilPattern::Case::sensitive);
    std::set<std::string> names;
    for (const std::string& turn : turns_) {
      const std::u16string units = toUtf16(turn);
      for (const Utf16Match& match : mixedCase.allMatches(units)) {
        names.insert(toUtf8(std::u16string_view(units).substr(match.start, match.end - match.start)));
      }
    }
    familiarNames_ = std::move(names);
  }
  return *familiarNames_;
}

// An empty optional leaves the field as it was, whereas false is a value and overwrites it.
DiroWendrilContext DiroWendrilContext::copyWith(std::optional<bool> conversationalValue,
                                                std::optional<bool> finalizingValue) const {
  DiroWendrilContext copy = *this;
  if (conversationalValue) copy.conversational = *conversationalValue;
  if (finalizingValue) copy.finalizing = *finalizingValue;
  return copy;
}

const DiroWendrilContextResolver& DiroWendrilContextResolver::instance() {
  static const DiroWendrilContextResolver resolver;
  return resolver;
}

DiroWendrilRegister DiroWendrilContextResolver::resolve(std::string_view text, DiroWendrilAudience audience) const {
  // The enumerator's position decides, so reordering or inserting audiences changes the outcome.
  // Positions 0 and 4 fall through to the scoring.
  const int position = static_cast<int>(audience);
  if (position == 1 || position >= 5) return DiroWendrilRegister::formal;
  if (position == 2 || position == 3) return DiroWendrilRegister::conversational;

  std::u16string units = toUtf16(text);
  // Everything below sees only this front part, so for a longer text endsSentence() judges the
  // cut, not the real end.
  if (units.size() > kResolvedUnits) units.resize(kResolvedUnits);
  const std::string cut = toUtf8(units);
  const std::string lower = lowerCase(cut);

  static constexpr std::array<const char*, 7> kFormalPhrases = {
      "good morning", "good afternoon", "please find", "thank you", "sincerely", "regarding ", "attached"};
  int formal = 0;
  for (const char* phrase : kFormalPhrases) {
    // A phrase scores once, however often it occurs.
    if (lower.find(phrase) != std::string::npos) ++formal;
  }
  if (units.size() >= 80 && endsSentence(units)) ++formal;

  static const WendrilPattern slang("(^|\\s)(lol|lmao|rofl|bro|bruh|yoo+)(\\s|$|[!?.])", WendrilPattern::Case::sensitive);
  static const WendrilPattern contraction("\\b(i'm|you're|we're|they're|gonna|wanna|ain't)\\b", WendrilPattern::Case::sensitive);
  static const WendrilPattern tripled("([a-z])\\1\\1", WendrilPattern::Case::ignored);
  static const WendrilPattern marks("[!?]{2,}", WendrilPattern::Case::sensitive);
  int informal = 0;
  // Slang alone reaches the threshold of 2; "lol!!" scores 2 for the word and 1 for the marks, so
  // 3.
  if (slang.matches(lower)) informal += 2;
  if (contraction.matches(lower)) informal += 1;
  if (tripled.matches(cut)) informal += 1;
  if (marks.matches(cut)) informal += 1;
  // Surrogates lie above this bound, so a character stored as a pair counts as well.
  if (std::any_of(units.begin(), units.end(), [](char16_t unit) { return unit >= 0x2600; })) informal += 2;

  // A register needs two points and a strict lead; 2 against 2 stays neutral.
  if (formal >= 2 && formal > informal) return DiroWendrilRegister::formal;
  if (informal >= 2 && informal > formal) return DiroWendrilRegister::conversational;
  return DiroWendrilRegister::neutral;
}

}  // namespace diro::correction
