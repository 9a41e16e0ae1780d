/*
 * Parses JSON text into sorted or insertion-ordered documents with a cap on nesting depth. Every
 * public parser goes through parseLimited, which drives a SAX builder and yields either a value or
 * nothing. The layers above differ only in how they report failure: a discarded value, a
 * FormatError naming the input, or a FormatError carrying the parser's own account.
 */
#include <diro/platform/json.h>

#include <optional>
#include <string>
#include <utility>

namespace diro::platform {
namespace detail {

// expected is used only when the member is present but wrong: key id with expected "a string"
// reads: The member "id" must be a string.
void throwMemberError(std::string_view key, std::string_view expected, bool missing) {
  std::string message = "The member \"" + std::string(key) + "\" ";
  if (missing) {
    message += "is missing.";
  } else {
    message += "must be " + std::string(expected) + ".";
  }
  throw FormatError(message);
}

void throwValueError(std::string_view what, std::string_view expected) {
  throw FormatError(std::string(what) + " must be " + std::string(expected) + ".");
}

}  // namespace detail

namespace {

// nlohmann's own document builder, stopping the parse at the first list or object that would
// go deeper than the limit.
template <class J>
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<J> {
  using Builder = nlohmann::detail::json_sax_dom_parser<J>;

 public:
  explicit DepthLimitedBuilder(J& result) : Builder(result, /*allow_exceptions=*/false) {}

  // The base methods are not virtual. These hide them, and take effect because sax_parse is a
  // template that calls the handler by its own type. Returning false stops the parse.
  bool start_object(std::size_t members) { return deeper() && Builder::start_object(members); }
  bool end_object() {
    // Leaving a container gives its level back, so siblings do not add up: [[],[]] reaches depth
    // 2, not 3.
    --depth_;
    return Builder::end_object();
  }
  bool start_array(std::size_t items) { return deeper() && Builder::start_array(items); }
  bool end_array() {
    --depth_;
    return Builder::end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    // Kept as text because the error object belongs to the parser. A depth stop does not come
    // through here, so an empty fault_ is how fault() recognises it.
    fault_ = error.what();
    return Builder::parse_error(position, token, error);
  }

  // Why the parse stopped: the reader's account of a fault, or else the depth limit.
  std::string fault() const {
    if (!fault_.empty()) return fault_;
    return "The JSON is nested deeper than " + std::to_string(kJsonDepthLimit) + " levels.";
  }

 private:
  bool deeper() { return ++depth_ <= kJsonDepthLimit; }

  std::size_t depth_ = 0;
  std::string fault_;
};

// The value of `text`, or nullopt with `fault` saying why there is none.
template <class J>
std::optional<J> parseLimited(std::string_view text, std::string* fault = nullptr) {
  J value;
  DepthLimitedBuilder<J> builder(value);
  if (!J::sax_parse(text.begin(), text.end(), &builder) || builder.is_errored()) {
    if (fault) *fault = builder.fault();
    return std::nullopt;
  }
  return value;
}

// Failure is marked by the discarded type rather than null, because the text "null" is valid JSON
// and parses to a real null.
template <class J>
J parseOrDiscard(std::string_view text) {
  std::optional<J> value = parseLimited<J>(text);
  return value ? std::move(*value) : J(J::value_t::discarded);
}

template <class J>
J parseExplaining(std::string_view text) {
  std::string fault;
  std::optional<J> value = parseLimited<J>(text, &fault);
  if (!value) throw FormatError(fault);
  return std::move(*value);
}

template <class J>
J parseAs(std::string_view text, std::string_view what) {
  J value = parseOrDiscard<J>(text);
  if (value.is_discarded()) throw FormatError(std::string(what) + " is not valid JSON.");
  return value;
}

}  // namespace

Json parseJson(std::string_view text, std::string_view what) { return parseAs<Json>(text, what); }

OrderedJson parseOrderedJson(std::string_view text, std::string_view what) {
  return parseAs<OrderedJson>(text, what);
}

Json parseJsonOrDiscarded(std::string_view text) { return parseOrDiscard<Json>(text); }

OrderedJson parseOrderedJsonOrDiscarded(std::string_view text) {
  return parseOrDiscard<OrderedJson>(text);
}

Json parseJsonExplainingFaults(std::string_view text) { return parseExplaining<Json>(text); }

OrderedJson parseOrderedJsonExplainingFaults(std::string_view text) {
  return parseExplaining<OrderedJson>(text);
}

Json parseJsonObject(std::string_view text, std::string_view what) {
  Json value = parseJson(text, what);
  // Valid JSON of another kind, such as [1] or null, passes the parse and is refused here with a
  // different message from the one for malformed text.
  if (!value.is_object()) detail::throwValueError(what, "a JSON object");
  return value;
}

}  // namespace diro::platform
