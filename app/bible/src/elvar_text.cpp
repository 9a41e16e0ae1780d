/*
 * Trims, lower-cases and converts UTF-8 text through ICU's C functions. lowerCase takes its text
 * through utf16Of and back again, while trimWhitespace only moves the two ends of a view.
 */
#include <diro/bible/elvar_text.h>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <string>

namespace diro::bible::detail {
namespace {

bool isTrimmed(UChar32 c) {
  // U+FEFF lacks the White_Space property and so is named separately. Ill-formed bytes decode to a
  // negative value, count as text and stop the trimming.
  return c == 0xFEFF || (c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE));
}

}  // namespace

// The result points into the caller's bytes and must not outlive them. Blank text gives an empty
// view.
std::string_view trimWhitespace(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (!isTrimmed(c)) break;
    start = next;
  }
  std::int32_t end = length;
  while (end > start) {
    std::int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, start, previous, c);
    if (!isTrimmed(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::string lowerCase(std::string_view text) {
  // ICU's C functions only (its string class would bind ICU when the library loads): an
  // ill-formed sequence becomes U+FFFD, the root locale's lower case, back to UTF-8.
  std::u16string unicode = utf16Of(text);
  std::u16string lowered(unicode.size(), u'\0');
  // Lower-casing can lengthen text: "İ" becomes two units. The first attempt then reports the
  // length needed and the second has room for it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length =
        u_strToLower(lowered.data(), static_cast<std::int32_t>(lowered.size()), unicode.data(),
                     static_cast<std::int32_t>(unicode.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      lowered.assign(static_cast<std::size_t>(length), u'\0');
      continue;
    }
    // A failed conversion returns the input in its original case instead of throwing.
    if (U_FAILURE(status)) return std::string(text);
    lowered.resize(static_cast<std::size_t>(length));
    break;
  }
  // One UTF-16 unit needs at most 3 bytes in UTF-8, and a surrogate pair needs 4 for its two
  // units, so this buffer suffices.
  std::string utf8(lowered.size() * 3, '\0');
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = 0;
  u_strToUTF8WithSub(utf8.data(), static_cast<std::int32_t>(utf8.size()), &length, lowered.data(),
                     static_cast<std::int32_t>(lowered.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return std::string(text);
  utf8.resize(static_cast<std::size_t>(length));
  return utf8;
}

std::u16string utf16Of(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = 0;
  u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr,
                       &status);
  std::u16string unicode(static_cast<std::size_t>(length), u'\0');
  // The measuring call with no buffer leaves an overflow error behind, and ICU functions do
  // nothing when entered with a failed status, so it must be cleared.
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(unicode.data(), length, &length, text.data(), static_cast<std::int32_t>(text.size()), 0xFFFD,
                       nullptr, &status);
  if (U_FAILURE(status)) return {};
  return unicode;
}

}  // namespace diro::bible::detail
