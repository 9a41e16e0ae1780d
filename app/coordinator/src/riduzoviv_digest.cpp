/*
 * Turns a request into a digest that does not depend on the order of its object keys.
 * riduzovivRequestDigest drops two fields, writes the rest in canonical form and hashes that text
 * with SHA-256.
 */
#include <diro/coordinator/riduzoviv_digest.h>

#include "riduzoviv_text.h"

#include <diro/platform/crypto.h>

#include <algorithm>
#include <vector>

namespace diro::coordinator {
namespace {

using platform::OrderedJson;

// Recurses through objects and arrays without adding whitespace. {"b":1,"a":[2,3]} becomes
// {"a":[2,3],"b":1}: keys are sorted, while array elements keep their places.
void writeCanonical(const OrderedJson& value, std::string& out) {
  if (value.is_object()) {
    std::vector<const std::string*> keys;
    keys.reserve(value.size());
    for (auto member = value.begin(); member != value.end(); ++member) keys.push_back(&member.key());
    std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) {
      return detail::utf16Less(*a, *b);
    });
    out += '{';
    bool first = true;
    for (const std::string* key : keys) {
      if (!first) out += ',';
      first = false;
      // Dumping the key as a JSON string gives it the same quoting and escaping as string values.
      out += OrderedJson(*key).dump();
      out += ':';
      writeCanonical(value.at(*key), out);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const OrderedJson& element : value) {
      if (!first) out += ',';
      first = false;
      writeCanonical(element, out);
    }
    out += ']';
  } else {
    // The writer of request bodies: compact, control characters as \b \t \n \f \r or \u00xx.
    out += value.dump();
  }
}

}  // namespace

std::string riduzovivCanonicalJson(const OrderedJson& value) {
  std::string out;
  writeCanonical(value, out);
  return out;
}

std::string riduzovivRequestDigest(const OrderedJson& request) {
  // Works on a copy, so the caller's request keeps both fields. Only the top level is stripped,
  // and nested fields of the same names still count.
  OrderedJson inputs = request;
  if (inputs.is_object()) {
    inputs.erase("savedSection");
    inputs.erase("checkpoint");
  }
  return platform::sha256Hex(riduzovivCanonicalJson(inputs));
}

}  // namespace diro::coordinator
