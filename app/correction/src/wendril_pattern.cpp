/*
 * Runs GRegex, which works on UTF-8 bytes, for callers that count in UTF-16 units. A search for
 * all matches converts the text, notes the UTF-16 offset behind each byte, and translates the byte
 * positions GLib reports back through that table. The expression is compiled once in the
 * constructor, and matching changes no member.
 */
#include "wendril_pattern.h"

#include <diro/correction/wendril_text.h>
#include <diro/platform/errors.h>

namespace diro::correction {
namespace {

// The UTF-8 form of `units` and, for every byte offset that starts a character (and the end),
// the UTF-16 offset there.
struct Utf8WithOffsets {
  std::string text;
  std::vector<int> unitAtByte;
};

Utf8WithOffsets withOffsets(std::u16string_view units) {
  Utf8WithOffsets out;
  out.text.reserve(units.size());
  out.unitAtByte.reserve(units.size() + 1);
  for (std::size_t i = 0; i < units.size();) {
    const std::size_t before = out.text.size();
    const std::size_t width = appendCharacterAt(units, i, out.text);
    // One entry per byte lets a match position index the table directly. For "éa" the entries are
    // 0, 0, 1 and, after the loop, 2 for the end.
    out.unitAtByte.insert(out.unitAtByte.end(), out.text.size() - before, static_cast<int>(i));
    i += width;
  }
  out.unitAtByte.push_back(static_cast<int>(units.size()));
  return out;
}

}  // namespace

WendrilPattern::WendrilPattern(const char* source, Case matchCase) {
  GError* error = nullptr;
  const auto flags = static_cast<GRegexCompileFlags>(
      G_REGEX_DOLLAR_ENDONLY | G_REGEX_OPTIMIZE | (matchCase == Case::ignored ? G_REGEX_CASELESS : 0));
  regex_ = g_regex_new(source, flags, static_cast<GRegexMatchFlags>(0), &error);
  if (regex_ == nullptr) {
    // The message is copied out before the error that owns it is freed.
    const std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw FormatError("A correction pattern does not compile: " + message);
  }
}

WendrilPattern::~WendrilPattern() { g_regex_unref(regex_); }

bool WendrilPattern::matches(std::string_view utf8) const {
  GMatchInfo* info = nullptr;
  const gboolean found = g_regex_match_full(regex_, utf8.data(), static_cast<gssize>(utf8.size()), 0,
                                            static_cast<GRegexMatchFlags>(0), &info, nullptr);
  // GLib allocates the match info even when nothing matched, so it is freed in both cases.
  g_match_info_free(info);
  return found;
}

bool WendrilPattern::matches(std::u16string_view units) const { return matches(toUtf8(units)); }

std::vector<Utf16Match> WendrilPattern::allMatches(std::u16string_view units) const {
  const Utf8WithOffsets text = withOffsets(units);
  std::vector<Utf16Match> found;
  GMatchInfo* info = nullptr;
  // The match info refers to this string without copying it, so the converted text must live until
  // the info is freed.
  g_regex_match_full(regex_, text.text.data(), static_cast<gssize>(text.text.size()), 0,
                     static_cast<GRegexMatchFlags>(0), &info, nullptr);
  while (info != nullptr && g_match_info_matches(info)) {
    gint start = 0;
    gint end = 0;
    if (g_match_info_fetch_pos(info, 0, &start, &end) && start >= 0 && end >= start) {
      found.push_back({text.unitAtByte[static_cast<std::size_t>(start)],
                       text.unitAtByte[static_cast<std::size_t>(end)]});
    }
    if (!g_match_info_next(info, nullptr)) break;
  }
  g_match_info_free(info);
  return found;
}

}  // namespace diro::correction
