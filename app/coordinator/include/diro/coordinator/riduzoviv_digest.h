#pragma once

// The digest that ties a saved receipt to the request it answered: the request without the
// members that only tell the coordinator what the phone already holds, written canonically
// (object members by UTF-16 code-unit order of their keys, compact, strings escaping only the
// quotation mark, the backslash and control characters) and hashed with SHA-256.

#include <diro/platform/json.h>

#include <string>

namespace diro::coordinator {

std::string riduzovivCanonicalJson(const platform::OrderedJson& value);
// 64 lower-case hexadecimal digits.
std::string riduzovivRequestDigest(const platform::OrderedJson& request);

}  // namespace diro::coordinator
