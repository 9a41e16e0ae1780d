#pragma once

// How the backend clients get their HTTP clients and how long a request may take.

#include <diro/platform/http.h>

#include <functional>
#include <memory>

namespace diro::accounts {

// Makes the HTTP client a backend client keeps. Tests pass one that reaches the loopback fake.
using HttpClientFactory = std::function<std::shared_ptr<platform::HttpClient>()>;

// A plain platform client.
std::shared_ptr<platform::HttpClient> newHttpClient();
// `factory`'s client, or a plain one when there is no factory.
std::shared_ptr<platform::HttpClient> makeHttpClient(const HttpClientFactory& factory);

// Every identity, token and backend function request is bounded, so a stalled connection can
// never hold the session (and every caller waiting for a token) for longer than this.
struct FirebaseTimeouts {
  // Identity and secure-token requests.
  platform::Milliseconds identity{20000};
  // Backend functions: longer than the functions' own 60-second default limit.
  platform::Milliseconds callable{70000};
  // The unauthenticated account recovery request.
  platform::Milliseconds recovery{15000};
};

}  // namespace diro::accounts
