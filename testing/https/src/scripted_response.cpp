/*
 * Turns test data into HTTP responses: JSON or text with a chosen status, or a byte range of
 * in-memory content picked by the recorded request's Range header. Each builder fills its own
 * response and returns it by value, so replies share no state.
 */
#include <diro/testing/loopback_https_server.h>

#include <diro/platform/json.h>

#include <regex>

namespace diro::testing {

Json RecordedRequest::json() const { return diro::platform::parseJson(body, "The recorded body"); }

ScriptedResponse ScriptedResponse::json(const Json& body, int status) {
  ScriptedResponse response;
  response.status = status;
  response.body = body.dump();
  response.headers.set("Content-Type", "application/json");
  return response;
}

ScriptedResponse ScriptedResponse::text(std::string body, int status, std::string contentType) {
  ScriptedResponse response;
  response.status = status;
  response.body = std::move(body);
  response.headers.set("Content-Type", std::move(contentType));
  return response;
}

ScriptedResponse ScriptedResponse::rangedFile(const RecordedRequest& request,
                                              const std::string& content) {
  ScriptedResponse response;
  response.headers.set("Content-Type", "application/octet-stream");
  response.headers.set("Accept-Ranges", "bytes");
  auto range = request.headers.get("Range");
  if (!range) {
    response.body = content;
    return response;
  }
  // Takes one range with an explicit start. A suffix such as "bytes=-5" or a list such as
  // "bytes=0-1,4-5" does not match and gets 416.
  static const std::regex form(R"(^bytes=(\d+)-(\d*)$)");
  std::smatch match;
  if (!std::regex_match(*range, match, form)) {
    response.status = 416;
    return response;
  }
  const std::size_t first = std::stoull(match[1].str());
  // An open end means the last byte. For empty content the subtraction wraps around, so the next
  // check must refuse empty content before last is used.
  std::size_t last = match[2].length() ? std::stoull(match[2].str()) : content.size() - 1;
  if (content.empty() || first >= content.size() || last < first) {
    response.status = 416;
    response.headers.set("Content-Range", "bytes */" + std::to_string(content.size()));
    return response;
  }
  // An end past the content is clamped: for 10 bytes, "bytes=4-99" gives last 9, a 6-byte body and
  // "bytes 4-9/10".
  last = std::min(last, content.size() - 1);
  response.status = 206;
  response.body = content.substr(first, last - first + 1);
  response.headers.set("Content-Range", "bytes " + std::to_string(first) + "-" +
                                            std::to_string(last) + "/" +
                                            std::to_string(content.size()));
  return response;
}

}  // namespace diro::testing
