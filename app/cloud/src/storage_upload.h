#pragma once

// The object storage's side of uploads: the one-request multipart upload of a local file (a JSON
// part with the object's metadata, then the file's bytes streamed from disk, behind a declared
// length) and what its replies say.

#include <diro/platform/http.h>
#include <diro/platform/json.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace diro::cloud::detail {

// POST `url` ("/v0/b/<bucket>/o?name=...") with the parts "--B", the metadata JSON, "--B", the
// first `size` bytes of `file`, and the closing "--B--"; redirects are not followed.
inline platform::HttpRequest multipartUpload(const std::string& url, const std::string& boundary,
                                             const platform::OrderedJson& metadata, const std::filesystem::path& file,
                                             std::uint64_t size, const std::string& token) {
  const std::string preamble = "--" + boundary + "\r\nContent-Type: application/json; charset=utf-8\r\n\r\n" +
                               metadata.dump() + "\r\n--" + boundary +
                               "\r\nContent-Type: application/octet-stream\r\n\r\n";
  platform::HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.headers.set("Authorization", "Firebase " + token);
  request.headers.set("X-Goog-Upload-Protocol", "multipart");
  request.contentType = "multipart/related; boundary=" + boundary;
  request.streamedBody = platform::HttpStreamedBody{{platform::HttpBodyPiece::text(preamble),
                                                     platform::HttpBodyPiece::fileRange(file, 0, size),
                                                     platform::HttpBodyPiece::text("\r\n--" + boundary + "--")}};
  request.followRedirects = false;
  return request;
}

// The object size of a storage reply as decimal text ("" when it has none).
inline std::string objectSizeText(const platform::Json& reply) {
  auto size = reply.find("size");
  if (size == reply.end()) return {};
  if (size->is_string()) return size->get<std::string>();
  if (size->is_number_integer()) return std::to_string(size->get<std::int64_t>());
  return {};
}

// The first of the reply's comma-separated download tokens, or nothing.
inline std::optional<std::string> firstDownloadToken(const platform::Json& reply) {
  auto tokens = reply.find("downloadTokens");
  if (tokens == reply.end() || !tokens->is_string()) return std::nullopt;
  const std::string list = tokens->get<std::string>();
  std::string first = list.substr(0, list.find(','));
  if (first.empty()) return std::nullopt;
  return first;
}

}  // namespace diro::cloud::detail
