/*
 * Checks the JSON replies about a report before their contents are used, and throws FormatError
 * with a fixed sentence when one does not fit. The envelope is tied to the report that was asked
 * for; a report value is then either the whole text or a description of a paged report; a paged
 * report's text is read chunk by chunk, each reply tested against the position and total the
 * caller expects. The functions share no state.
 */
#include <diro/coordinator/riduzoviv_replies.h>

#include <diro/coordinator/riduzoviv_errors.h>

#include "riduzoviv_text.h"

#include <algorithm>
#include <cstdint>

namespace diro::coordinator {
namespace {

using platform::OrderedJson;

// Both bounds are included, and a floating-point 5.0 does not count as an integer. Unsigned values
// above INT64_MAX are refused before the conversion, which would turn 18446744073709551615 into
// -1.
bool isIntegerIn(const OrderedJson& value, std::int64_t low, std::int64_t high) {
  if (!value.is_number_integer()) return false;
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    return false;
  }
  const auto number = value.get<std::int64_t>();
  return number >= low && number <= high;
}

// A SHA-256 digest is 32 bytes, hence 64 hex digits. Capital letters are refused, so a digest has
// one spelling.
bool isLowerHexDigest(const OrderedJson& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

void checkRiduzovivEnvelope(const OrderedJson& envelope, std::string_view reportId) {
  // Throws on every call, which is why the code after each test can use the iterators without
  // asking again.
  const auto invalid = [] { throw FormatError(riduzoviv_sentences::kInvalidResponse); };
  if (!envelope.is_object()) invalid();
  auto id = envelope.find("reportId");
  if (id == envelope.end() || !id->is_string() || id->get_ref<const std::string&>() != reportId) {
    invalid();
  }
  auto reserved = envelope.find("reservedMicrodollars");
  if (reserved == envelope.end() ||
      !isIntegerIn(*reserved, 0, kRiduzovivMaxReservedMicrodollars)) {
    invalid();
  }
  // The response has to be there, but its value is not examined: even null passes. Usage and
  // recommendations may be left out, yet a null in their place is refused.
  if (!envelope.contains("response")) invalid();
  auto usage = envelope.find("usage");
  if (usage != envelope.end() && !usage->is_object()) invalid();
  auto recommendations = envelope.find("recommendations");
  if (recommendations != envelope.end() && !recommendations->is_array()) invalid();
}

// Text is returned as it came, untrimmed, provided it is not blank. An object must have `paged` as
// the boolean true, a chunk count from 1 to the maximum and a well-formed digest; everything else
// ends in the throw at the bottom.
std::variant<std::string, RiduzovivPagedReport> readRiduzovivReportValue(const OrderedJson& value) {
  if (value.is_string() && !platform::diroIsBlank(value.get_ref<const std::string&>())) {
    return value.get<std::string>();
  }
  if (value.is_object()) {
    auto paged = value.find("paged");
    auto chunks = value.find("chunks");
    auto digest = value.find("sha256");
    if (paged != value.end() && *paged == true && chunks != value.end() &&
        isIntegerIn(*chunks, 1, kRiduzovivMaxReportChunks) && digest != value.end() &&
        isLowerHexDigest(*digest)) {
      RiduzovivPagedReport report;
      report.chunks = chunks->get<int>();
      report.sha256 = digest->get<std::string>();
      auto recovery = value.find("recovery");
      // Copied whatever its type, so it is up to the reader of `recovery` to check it.
      if (recovery != value.end()) report.recovery = *recovery;
      return report;
    }
  }
  throw FormatError(riduzoviv_sentences::kInvalidReport);
}

std::string readRiduzovivReportChunk(const OrderedJson& reply, int index, int chunks) {
  if (!reply.is_object()) throw FormatError(riduzoviv_sentences::kInvalidChunk);
  auto at = reply.find("index");
  auto of = reply.find("chunks");
  auto text = reply.find("text");
  // Using one number as both bounds asks for that very integer: for index 2 of 5, a reply must say
  // index 2 and chunks 5. An empty text is accepted.
  if (at == reply.end() || !isIntegerIn(*at, index, index) || of == reply.end() ||
      !isIntegerIn(*of, chunks, chunks) || text == reply.end() || !text->is_string()) {
    throw FormatError(riduzoviv_sentences::kInvalidChunk);
  }
  return text->get<std::string>();
}

}  // namespace diro::coordinator
