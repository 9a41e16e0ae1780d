/*
 * Holds passages and evidence as values that cannot be constructed in breach of their limits. Both
 * JSON types are read by one template, which checks that members are present and of the right
 * type; the constructors then check ranges and lengths, so a passage built straight from fields
 * obeys the same limits. Each failure is a FormatError, with bad word bounds reported apart from
 * other passage errors.
 */
#include <diro/accounts/ostrel_conqueror_evidence.h>

#include "ostrel_text.h"

#include <diro/platform/errors.h>

namespace diro::accounts {
namespace {

constexpr int kNameLimit = 1000;
constexpr int kMatchedTermLimit = 200;
constexpr int kPassageTextLimit = 16000;

[[noreturn]] void invalidBounds() { throw FormatError("Invalid Vizudavar passage bounds."); }
[[noreturn]] void invalidPassage() { throw FormatError("Invalid Vizudavar passage."); }

// The span is end minus start and must be at least 1: 10 to 11 passes, 10 to 10 does not. Testing
// start for a negative value first also means the subtraction can't overflow.
void checkBounds(std::int64_t start, std::int64_t end) {
  if (start < 0 || end <= start || end - start > kOstrelConquerorWordSpanLimit) invalidBounds();
}

void checkFields(const OstrelConquerorPassage::Fields& f) {
  checkBounds(f.wordStart, f.wordEnd);
  if (!detail::isBoundedText(f.bookId, kNameLimit) || !detail::isBoundedText(f.title, kNameLimit) ||
      !detail::isBoundedText(f.source, kNameLimit) ||
      !detail::isBoundedText(f.matchedTerm, kMatchedTermLimit) ||
      !detail::isBoundedText(f.text, kPassageTextLimit)) {
    invalidPassage();
  }
}

template <class J>
std::int64_t wordBound(const J& map, const char* key) {
  auto found = map.find(key);
  // Only whole numbers that fit: 10.0 or 1e3 is not a word position.
  if (found == map.end() || !found->is_number_integer()) invalidBounds();
  // Values above INT64_MAX would not survive the cast below: 9223372036854775807 passes and
  // 9223372036854775808 is refused. Negative numbers get through here and are caught by
  // checkBounds().
  if (found->is_number_unsigned() &&
      found->template get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    invalidBounds();
  }
  return found->template get<std::int64_t>();
}

// Checks presence and type only; the length limits are applied in the constructor.
template <class J>
std::string passageText(const J& map, const char* key) {
  auto found = map.find(key);
  if (found == map.end() || !found->is_string()) invalidPassage();
  return found->template get<std::string>();
}

template <class J>
OstrelConquerorPassage passageFrom(const J& map) {
  if (!map.is_object()) invalidPassage();
  OstrelConquerorPassage::Fields fields;
  // The bounds first, then the texts in their order, so the first broken rule names the error.
  fields.wordStart = wordBound(map, "wordStart");
  fields.wordEnd = wordBound(map, "wordEnd");
  // The constructor repeats this check, but without it here a missing title would be reported
  // ahead of an empty span.
  checkBounds(fields.wordStart, fields.wordEnd);
  fields.bookId = passageText(map, "bookId");
  fields.title = passageText(map, "title");
  fields.source = passageText(map, "source");
  fields.matchedTerm = passageText(map, "matchedTerm");
  fields.text = passageText(map, "text");
  return OstrelConquerorPassage(std::move(fields));
}

}  // namespace

OstrelConquerorPassage::OstrelConquerorPassage(Fields fields) : fields_(std::move(fields)) {
  // Reads the member, since the parameter has been moved from. A throw here means no passage comes
  // into being.
  checkFields(fields_);
}

OstrelConquerorPassage OstrelConquerorPassage::fromJson(const platform::Json& map) {
  return passageFrom(map);
}

OstrelConquerorPassage OstrelConquerorPassage::fromJson(const platform::OrderedJson& map) {
  return passageFrom(map);
}

// Writes the member names that fromJson() reads, so the result can be read back into an equal
// passage.
platform::OrderedJson OstrelConquerorPassage::toJson() const {
  platform::OrderedJson json = platform::OrderedJson::object();
  json["bookId"] = fields_.bookId;
  json["title"] = fields_.title;
  json["source"] = fields_.source;
  json["matchedTerm"] = fields_.matchedTerm;
  json["wordStart"] = fields_.wordStart;
  json["wordEnd"] = fields_.wordEnd;
  json["text"] = fields_.text;
  return json;
}

bool OstrelConquerorPassage::operator==(const OstrelConquerorPassage& other) const {
  const Fields& a = fields_;
  const Fields& b = other.fields_;
  return a.bookId == b.bookId && a.title == b.title && a.source == b.source &&
         a.matchedTerm == b.matchedTerm && a.wordStart == b.wordStart && a.wordEnd == b.wordEnd &&
         a.text == b.text;
}

OstrelConquerorEvidence::OstrelConquerorEvidence(std::string corpusRevision,
                                                 std::vector<OstrelConquerorPassage> passages)
    : corpusRevision_(std::move(corpusRevision)), passages_(std::move(passages)) {
  // An empty passage list is accepted; only too many passages or a bad revision text is refused.
  if (!detail::isBoundedText(corpusRevision_, kOstrelConquerorRevisionLimit) ||
      passages_.size() > kOstrelConquerorPassageLimit) {
    throw FormatError("Invalid Vizudavar evidence.");
  }
}

}  // namespace diro::accounts
