#pragma once

// The assistant backend's answer to a Vizudavar question ("ostrel.conqueror.v1"), checked
// against the request it answers. The study service answers in the same form.
//
//   OstrelConquerorReply reply = OstrelConquerorReply::fromJson(decoded, requestId, revision);

#include <diro/platform/json.h>

#include <string>
#include <vector>

namespace diro::accounts {

inline constexpr const char* kOstrelConquerorProtocol = "ostrel.conqueror.v1";
inline constexpr int kOstrelConquerorAnswerLimit = 32000;
inline constexpr std::size_t kOstrelConquerorSourceLimit = 20;

class OstrelConquerorReply {
 public:
  // The answer is "answer" when it is a text; the sources are the objects of "sources" in
  // order (other elements skipped). FormatError "Invalid Vizudavar response." unless the
  // value is an object of protocol "ostrel.conqueror.v1" for `requestId` and
  // `corpusRevision`, with an answer of visible characters and at most 32,000 characters,
  // and at most 20 sources.
  static OstrelConquerorReply fromJson(const platform::OrderedJson& map, const std::string& requestId,
                                       const std::string& corpusRevision);
  static OstrelConquerorReply fromJson(const platform::Json& map, const std::string& requestId,
                                       const std::string& corpusRevision);

  const std::string& answer() const { return answer_; }
  // Each an object, in the order the reply gave them.
  const std::vector<platform::OrderedJson>& sources() const { return sources_; }

 private:
  OstrelConquerorReply(std::string answer, std::vector<platform::OrderedJson> sources)
      : answer_(std::move(answer)), sources_(std::move(sources)) {}

  std::string answer_;
  std::vector<platform::OrderedJson> sources_;
};

}  // namespace diro::accounts
