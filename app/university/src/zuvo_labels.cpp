/*
 * Builds the display texts for readings and chapters and tells financial degrees apart. A
 * reading's own title wins; without one, its chapter ids are made readable and joined with
 * bullets. Unknown kinds and empty chapter lists get a general label instead of an error.
 */
#include <diro/university/zuvo_labels.h>

#include <diro/accounts/ostrel_shared_helpers.h>
#include <diro/platform/pattern_cache.h>
#include <diro/platform/text_helpers.h>

#include <glib.h>

#include <array>
#include <regex>
#include <utility>

namespace diro::university {
namespace {

// The first character of `word` in upper case, the rest as it is.
std::string capitalised(const std::string& word) {
  const gchar* rest = g_utf8_find_next_char(word.c_str(), word.c_str() + word.size());
  // GLib returns null when no character follows, as in a one-letter word; the rest is then empty.
  if (rest == nullptr) rest = word.c_str() + word.size();
  const gunichar first = g_utf8_get_char_validated(word.c_str(), static_cast<gssize>(rest - word.c_str()));
  // An empty word or malformed UTF-8 ends here and is returned unchanged.
  if (first == static_cast<gunichar>(-1) || first == static_cast<gunichar>(-2)) return word;
  gchar upper[6];
  const gint length = g_unichar_to_utf8(g_unichar_toupper(first), upper);
  return std::string(upper, static_cast<std::size_t>(length)) + std::string(rest);
}

std::string readableChapter(const std::string& id) {
  // A whole run becomes one space: "time__value-of" turns into "time value of" before it is
  // trimmed and split.
  const std::string spaced = std::regex_replace(id, platform::diroPattern("[_-]+"), " ");
  std::vector<std::string> words;
  for (const std::string& word : platform::diroSplitAtSpaceAndMark(platform::diroTrimmedText(spaced))) {
    words.push_back(capitalised(word));
  }
  return accounts::ostrelJoinMapped(words, [](const std::string& word) { return word; }, " ");
}

}  // namespace

std::string zuvoReadingKindLabel(std::string_view kind) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kLabels{{
      {"core", "Core text"},
      {"supplemental", "ZARQ text"},
      {"firebaseTextbook", "Textbook"},
      {"pdf", "Financial book"},
      {"document", "Financial document"},
      {"audio", "Financial audio"},
  }};
  for (const auto& [name, label] : kLabels) {
    // The match is exact and case-sensitive, so "PDF" gets the fallback label.
    if (name == kind) return std::string(label);
  }
  return "Assigned reading";
}

std::string zuvoChapterLabel(const std::vector<std::string>& chapterIds) {
  if (chapterIds.empty()) return "Assigned section";
  return accounts::ostrelJoinMapped(chapterIds, readableChapter, " \u2022 ");
}

std::string zuvoReadingTitle(const ZuvoReadingAssignment& reading) {
  // A title that is present but empty is still used.
  return reading.title ? *reading.title : zuvoChapterLabel(reading.chapterIds);
}

bool zuvoIsFinancialDegree(const ZuvoDegree& degree) {
  // The space stops a match from spanning both fields, such as an id ending in "fin" before a
  // title starting with "ancial".
  return platform::diroLowerCased(degree.id + " " + degree.title).find("financial") != std::string::npos;
}

}  // namespace diro::university
