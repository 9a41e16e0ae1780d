#pragma once

// The device identity behind remote-browser requests. Every request to the browser service
// carries a short-lived grant: the identity token, the device and key ids, and a proof, a P-256
// signature over a canonical description of the request made by the device key store.
// BrowserDeviceAuthorizer builds the description, has the store sign it and checks the answer;
// every refusal is BrowserDeviceUnavailable, without a reason.

#include <diro/platform/crypto.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace diro::accounts {

class BrowserDeviceUnavailable : public std::runtime_error {
 public:
  BrowserDeviceUnavailable() : std::runtime_error("Enrolled device verification is unavailable") {}
};

// What the key store reports about the enrolled key.
struct BrowserDeviceEnrollment {
  std::string account;
  std::string device;
  std::string keyId;
  std::int64_t generation = 0;
  std::string serviceOrigin;

  bool sameAs(const BrowserDeviceEnrollment& other) const;
  // {"account", "device", "keyId", "generation", "serviceOrigin"}.
  platform::OrderedJson toMap() const;
};

// The device key store. Both operations fail with BrowserDeviceUnavailable when the store
// does not answer as agreed.
class BrowserDeviceSigner {
 public:
  virtual ~BrowserDeviceSigner() = default;
  virtual platform::Task<BrowserDeviceEnrollment> enrollment() = 0;
  // The signature of `message` by the enrolled key: 64 bytes, r then s.
  virtual platform::Task<platform::Bytes> sign(BrowserDeviceEnrollment enrollment,
                                               platform::Bytes message) = 0;
};

// One signed request, valid for 60 seconds from its issue second.
class BrowserDeviceGrant {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  BrowserDeviceGrant(BrowserDeviceEnrollment enrollment, Headers headers, std::int64_t issuedAt,
                     std::int64_t expiresAt, const platform::Clock& clock)
      : enrollment_(std::move(enrollment)),
        headers_(std::move(headers)),
        issuedAt_(issuedAt),
        expiresAt_(expiresAt),
        clock_(&clock) {}

  const BrowserDeviceEnrollment& enrollment() const { return enrollment_; }
  // "X-Firebase-Auth", "X-Diro-Device", "X-Diro-Device-Key", "X-Diro-Device-Proof", in order.
  const Headers& headers() const { return headers_; }
  std::int64_t issuedAt() const { return issuedAt_; }
  std::int64_t expiresAt() const { return expiresAt_; }

  // From the issue second up to, not including, the expiry second.
  bool isLive() const;
  // Until expiry; negative once expired.
  std::chrono::milliseconds remaining() const;

 private:
  BrowserDeviceEnrollment enrollment_;
  Headers headers_;
  std::int64_t issuedAt_;
  std::int64_t expiresAt_;
  const platform::Clock* clock_;
};

class BrowserDeviceAuthorizer {
 public:
  struct Dependencies {
    // The device key store (PlatformBrowserDeviceSigner in the application).
    std::shared_ptr<BrowserDeviceSigner> signer;
    // The system clock when null.
    const platform::Clock* clock = nullptr;
    // Secure random bytes; platform::randomBytes when empty.
    std::function<platform::Bytes(std::size_t)> secureBytes;
  };

  explicit BrowserDeviceAuthorizer(Dependencies dependencies,
                                   std::chrono::seconds validity = std::chrono::seconds(60));

  // The grant for one request. `method` is an upper-case HTTP method or "WS" for the stream
  // upgrade; `uri` the full https (wss for "WS") address on the enrolled service's origin;
  // `body` the exact request body. BrowserDeviceUnavailable for every refusal.
  platform::Task<BrowserDeviceGrant> authorize(std::string method, std::string uri,
                                               std::string idToken, std::string body);

 private:
  platform::Task<BrowserDeviceGrant> signRequest(std::string method, std::string uri,
                                                 std::string idToken, std::string body);
  // The clock's second; never earlier than one this authorizer has read.
  std::int64_t now();

  Dependencies dependencies_;
  std::chrono::seconds validity_;
  std::int64_t lastSecond_ = 0;
};

}  // namespace diro::accounts
