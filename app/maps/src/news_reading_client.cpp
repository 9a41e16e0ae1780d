/*
 * Derives a short scope name from the current owner's id and forgets its open clients on close.
 */
#include <diro/maps/news_reading_client.h>

#include <diro/platform/crypto.h>

namespace diro::maps {

DiroNewsReadingClient::DiroNewsReadingClient(std::function<std::string()> ownerIdProvider)
    : ownerIdProvider_(std::move(ownerIdProvider)) {}

std::string DiroNewsReadingClient::ownerScope() const {
  const std::string owner = ownerIdProvider_ ? ownerIdProvider_() : std::string();
  // Keeps 16 of the 64 hex digits, which is 64 bits.
  return platform::sha256Hex(std::string_view(owner)).substr(0, 16);
}

void DiroNewsReadingClient::close() { openClients_.clear(); }

}  // namespace diro::maps
