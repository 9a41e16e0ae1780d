/*
 * Accepts a decoded reply only if it fits the request id and corpus revision the caller passes in,
 * and gives back its answer and sources or throws a FormatError.
 */
#include <diro/accounts/ostrel_conqueror_reply.h>

#include "ostrel_text.h"

#include <diro/platform/errors.h>

namespace diro::accounts {
namespace {

// A missing member or one of another type counts as a mismatch, so get() is never called on a
// value that is not a string.
template <class J>
bool isText(const J& map, const char* key, const std::string& expected) {
  auto found = map.find(key);
  return found != map.end() && found->is_string() && found->template get<std::string>() == expected;
}

}  // namespace

OstrelConquerorReply OstrelConquerorReply::fromJson(const platform::OrderedJson& map,
                                                    const std::string& requestId,
                                                    const std::string& corpusRevision) {
  if (!map.is_object()) throw FormatError("Invalid Vizudavar response.");
  std::string answer;
  // A missing or non-text answer stays empty here and is rejected below for having no visible
  // characters.
  if (auto found = map.find("answer"); found != map.end() && found->is_string()) {
    answer = found->get<std::string>();
  }
  std::vector<platform::OrderedJson> sources;
  if (auto found = map.find("sources"); found != map.end() && found->is_array()) {
    for (const platform::OrderedJson& source : *found) {
      // Entries that are not objects are dropped without an error, and only those kept count
      // towards the limit. Missing sources leave an empty list, which is valid.
      if (source.is_object()) sources.push_back(source);
    }
  }
  const bool valid = isText(map, "protocol", kOstrelConquerorProtocol) &&
                     isText(map, "requestId", requestId) &&
                     isText(map, "corpusRevision", corpusRevision) &&
                     detail::hasVisibleCharacters(answer) &&
                     detail::textLength(answer) <= kOstrelConquerorAnswerLimit &&
                     sources.size() <= kOstrelConquerorSourceLimit;
  if (!valid) throw FormatError("Invalid Vizudavar response.");
  return OstrelConquerorReply(std::move(answer), std::move(sources));
}

// Goes through text to reach the other overload, so both JSON types meet the same checks.
OstrelConquerorReply OstrelConquerorReply::fromJson(const platform::Json& map,
                                                    const std::string& requestId,
                                                    const std::string& corpusRevision) {
  // Member order is kept where the reply was decoded in order; a plain object has none to keep.
  return fromJson(platform::OrderedJson::parse(map.dump()), requestId, corpusRevision);
}

}  // namespace diro::accounts
