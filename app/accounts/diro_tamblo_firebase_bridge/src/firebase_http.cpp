/*
 * Supplies an HTTP client from the given factory, or a default one when the factory is empty or
 * returns null.
 */
#include <diro/accounts/firebase_http.h>

namespace diro::accounts {

std::shared_ptr<platform::HttpClient> newHttpClient() {
  return std::make_shared<platform::HttpClient>();
}

std::shared_ptr<platform::HttpClient> makeHttpClient(const HttpClientFactory& factory) {
  if (factory) {
    if (auto client = factory()) return client;
  }
  return newHttpClient();
}

}  // namespace diro::accounts
