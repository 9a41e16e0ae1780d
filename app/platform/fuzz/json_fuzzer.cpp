// Outside JSON reaches every parser of the platform's json (replies, files, stored settings,
// other programs' output). The input is read as it is and again made deep: its first two bytes
// give a count (a * a * 5 + b, up to 325,380), the next two the lengths of an opening and a
// closing piece at the two ends of the rest, and the text read is the opening that many times,
// the middle once, then the closing that many times ("[{\"a\":" 1 "}]"), so that lists and
// objects nested just past the depth limit, or far past it, come out of short inputs. Every parser must
// agree on whether a text is JSON, refuse whatever is nested past the limit, and hand back only
// values that can be copied, compared and written out again.
#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace diro::platform;

namespace {

// The deepest nesting in `value`: every reader of an accepted value may go down this far.
template <class J>
std::size_t depthOf(const J& value) {
  std::size_t deepest = 0;
  if (value.is_structured()) {
    for (const J& member : value) deepest = std::max(deepest, depthOf(member));
    ++deepest;
  }
  return deepest;
}

template <class J>
void checkAccepted(const J& value) {
  if (depthOf(value) > kJsonDepthLimit) std::abort();
  const J copy = value;
  if (!(copy == value)) std::abort();
  const std::string written = value.dump();
  if (parseJson(written).dump() != Json(value).dump()) std::abort();
}

void checkText(std::string_view text) {
  const Json plain = parseJsonOrDiscarded(text);
  const OrderedJson ordered = parseOrderedJsonOrDiscarded(text);
  if (plain.is_discarded() != ordered.is_discarded()) std::abort();
  bool thrown = false;
  try {
    (void)parseJson(text, "The input");
  } catch (const diro::FormatError&) {
    thrown = true;
  }
  if (thrown != plain.is_discarded()) std::abort();
  thrown = false;
  try {
    (void)parseOrderedJsonExplainingFaults(text);
  } catch (const diro::FormatError& error) {
    if (std::string_view(error.what()).empty()) std::abort();
    thrown = true;
  }
  if (thrown != plain.is_discarded()) std::abort();
  if (plain.is_discarded()) return;
  checkAccepted(plain);
  checkAccepted(ordered);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  checkText(input);
  if (size < 4) return 0;
  const std::size_t count = std::size_t{data[0]} * data[0] * 5 + data[1];
  const std::string_view rest = input.substr(4);
  // Pieces of more than a few bytes would only make long inputs slow.
  const std::size_t openingSize = data[2] % 17;
  const std::size_t closingSize = data[3] % 17;
  if (openingSize + closingSize > rest.size()) return 0;
  const std::string_view opening = rest.substr(0, openingSize);
  const std::string_view middle = rest.substr(openingSize, rest.size() - openingSize - closingSize);
  const std::string_view closing = rest.substr(rest.size() - closingSize);
  std::string deep;
  deep.reserve(count * (openingSize + closingSize) + middle.size());
  for (std::size_t time = 0; time < count; ++time) deep += opening;
  deep += middle;
  for (std::size_t time = 0; time < count; ++time) deep += closing;
  checkText(deep);
  return 0;
}
