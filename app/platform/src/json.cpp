#include <diro/platform/json.h>

namespace diro::platform {
namespace detail {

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

template <class J>
J parseAs(std::string_view text, std::string_view what) {
  J value = J::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) throw FormatError(std::string(what) + " is not valid JSON.");
  return value;
}

}  // namespace

Json parseJson(std::string_view text, std::string_view what) { return parseAs<Json>(text, what); }

OrderedJson parseOrderedJson(std::string_view text, std::string_view what) {
  return parseAs<OrderedJson>(text, what);
}

Json parseJsonObject(std::string_view text, std::string_view what) {
  Json value = parseJson(text, what);
  if (!value.is_object()) detail::throwValueError(what, "a JSON object");
  return value;
}

}  // namespace diro::platform
