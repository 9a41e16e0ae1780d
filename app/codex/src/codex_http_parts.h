#pragma once

// Pieces every HTTPS exchange of the library client shares.

#include <diro/platform/http.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace diro::codex {

// The reply's Content-Length, when it is a plain number.
inline std::optional<std::uint64_t> declaredLength(const platform::HttpBodyStream& response) {
  std::optional<std::string> field = response.headers().get("Content-Length");
  if (!field) return std::nullopt;
  std::uint64_t length = 0;
  auto [end, error] = std::from_chars(field->data(), field->data() + field->size(), length);
  if (error != std::errc() || end != field->data() + field->size()) return std::nullopt;
  return length;
}

// Ends every connection of the exchange's client whichever way the exchange ends.
struct ClientCloser {
  std::shared_ptr<platform::HttpClient> client;
  ~ClientCloser() { client->abortAll(); }
};

}  // namespace diro::codex
