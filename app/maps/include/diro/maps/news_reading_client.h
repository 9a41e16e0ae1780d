#pragma once

// The signed-in user's news reading client, owned by the home: the scope its readings are
// kept under, and the HTTP clients it has open, all dropped by close().

#include <diro/platform/http.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::maps {

class DiroNewsReadingClient {
 public:
  // Answers the owner's user id (empty text when nobody is signed in).
  explicit DiroNewsReadingClient(std::function<std::string()> ownerIdProvider);

  // The first 16 hexadecimal digits of the SHA-256 of the owner's id.
  std::string ownerScope() const;
  // Drops every open client (abandoning its connections).
  void close();
  std::size_t openClientCount() const { return openClients_.size(); }

 private:
  std::function<std::string()> ownerIdProvider_;
  std::vector<std::shared_ptr<platform::HttpClient>> openClients_;
};

}  // namespace diro::maps
