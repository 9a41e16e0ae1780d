#include <diro/accounts/browser_device_identity.h>

#include "browser_uri.h"

#include <diro/platform/pattern_cache.h>

#include <glib.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include <memory>
#include <regex>

namespace diro::accounts {
namespace {

using platform::Bytes;

constexpr std::int64_t kLastSecondOfYear9999 = 253402300799;
constexpr std::size_t kTokenLimit = 16384;
constexpr std::size_t kBodyLimit = 5800000;
constexpr std::size_t kPathLimit = 4096;
constexpr std::size_t kNonceBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

// Any refusal, whatever its reason.
[[noreturn]] void unavailable() { throw BrowserDeviceUnavailable(); }

bool printableToken(const std::string& token) {
  if (token.empty() || token.size() > kTokenLimit) return false;
  for (unsigned char c : token) {
    if (c < 33 || c > 126) return false;
  }
  return true;
}

// 1..128 characters of valid UTF-8, at most 512 bytes, without control characters.
bool validAccount(const std::string& account) {
  if (account.empty() || account.size() > 512 ||
      !g_utf8_validate(account.data(), static_cast<gssize>(account.size()), nullptr)) {
    return false;
  }
  const glong length = g_utf8_strlen(account.data(), static_cast<gssize>(account.size()));
  if (length < 1 || length > 128) return false;
  for (const char* at = account.data(); at < account.data() + account.size();
       at = g_utf8_next_char(at)) {
    const gunichar c = g_utf8_get_char(at);
    if (c < 32 || (c >= 127 && c <= 159)) return false;
  }
  return true;
}

bool validEnrollment(const BrowserDeviceEnrollment& enrollment) {
  const std::regex& id = platform::diroPattern("^[A-Za-z0-9_.:-]{1,128}$");
  return validAccount(enrollment.account) && std::regex_match(enrollment.device, id) &&
         std::regex_match(enrollment.keyId, id) && enrollment.generation > 0;
}

void appendField(Bytes& message, std::string_view field) {
  const auto length = static_cast<std::uint32_t>(field.size());
  for (int shift = 24; shift >= 0; shift -= 8) {
    message.push_back(static_cast<std::uint8_t>((length >> shift) & 0xff));
  }
  message.insert(message.end(), field.begin(), field.end());
}

using BigNumber = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

BigNumber bigNumber(const std::uint8_t* bytes, int size) {
  BigNumber number(BN_bin2bn(bytes, size, nullptr), &BN_free);
  if (!number) unavailable();
  return number;
}

// s, or n - s when s lies above n / 2, as 32 big-endian bytes. Refuses r or s outside 1..n-1.
Bytes lowS(const Bytes& signature) {
  std::unique_ptr<EC_GROUP, decltype(&EC_GROUP_free)> group(
      EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1), &EC_GROUP_free);
  if (!group) unavailable();
  const BIGNUM* order = EC_GROUP_get0_order(group.get());
  BigNumber r = bigNumber(signature.data(), 32);
  BigNumber s = bigNumber(signature.data() + 32, 32);
  if (BN_is_zero(r.get()) || BN_cmp(r.get(), order) >= 0 || BN_is_zero(s.get()) ||
      BN_cmp(s.get(), order) >= 0) {
    unavailable();
  }
  BigNumber half(BN_new(), &BN_free);
  if (!half || !BN_rshift1(half.get(), order)) unavailable();
  if (BN_cmp(s.get(), half.get()) > 0 && !BN_sub(s.get(), order, s.get())) unavailable();
  Bytes padded(32);
  if (BN_bn2binpad(s.get(), padded.data(), 32) != 32) unavailable();
  return padded;
}

}  // namespace

bool BrowserDeviceEnrollment::sameAs(const BrowserDeviceEnrollment& other) const {
  return account == other.account && device == other.device && keyId == other.keyId &&
         generation == other.generation && serviceOrigin == other.serviceOrigin;
}

platform::OrderedJson BrowserDeviceEnrollment::toMap() const {
  return {{"account", account},
          {"device", device},
          {"keyId", keyId},
          {"generation", generation},
          {"serviceOrigin", serviceOrigin}};
}

bool BrowserDeviceGrant::isLive() const {
  const auto second = std::chrono::duration_cast<std::chrono::seconds>(
                          clock_->now().time_since_epoch())
                          .count();
  return second >= issuedAt_ && second < expiresAt_;
}

std::chrono::milliseconds BrowserDeviceGrant::remaining() const {
  const std::chrono::system_clock::time_point expiry{std::chrono::seconds(expiresAt_)};
  return std::chrono::duration_cast<std::chrono::milliseconds>(expiry - clock_->now());
}

BrowserDeviceAuthorizer::BrowserDeviceAuthorizer(Dependencies dependencies,
                                                 std::chrono::seconds validity)
    : dependencies_(std::move(dependencies)), validity_(validity) {
  if (!dependencies_.clock) dependencies_.clock = &platform::systemClock();
  if (!dependencies_.secureBytes) dependencies_.secureBytes = &platform::randomBytes;
}

std::int64_t BrowserDeviceAuthorizer::now() {
  const std::int64_t second = std::chrono::floor<std::chrono::seconds>(
                                  dependencies_.clock->now().time_since_epoch())
                                  .count();
  if (second < 1 || second > kLastSecondOfYear9999 || second < lastSecond_) unavailable();
  lastSecond_ = second;
  return second;
}

platform::Task<BrowserDeviceGrant> BrowserDeviceAuthorizer::authorize(std::string method,
                                                                      std::string uri,
                                                                      std::string idToken,
                                                                      std::string body) {
  try {
    platform::Task<BrowserDeviceGrant> signing =
        signRequest(std::move(method), std::move(uri), std::move(idToken), std::move(body));
    co_return co_await std::move(signing);
  } catch (...) {
    // The store's own errors, a missing handler and every check end the same way.
    unavailable();
  }
}

platform::Task<BrowserDeviceGrant> BrowserDeviceAuthorizer::signRequest(std::string method,
                                                                        std::string uri,
                                                                        std::string idToken,
                                                                        std::string body) {
  if (!dependencies_.signer || !printableToken(idToken)) unavailable();
  const bool upgrade = method == "WS";
  if (body.size() > kBodyLimit || (upgrade && !body.empty())) unavailable();

  platform::Task<BrowserDeviceEnrollment> reading = dependencies_.signer->enrollment();
  const BrowserDeviceEnrollment enrollment = co_await std::move(reading);
  if (!validEnrollment(enrollment) ||
      !std::regex_match(method, platform::diroPattern("^[A-Z]{1,16}$"))) {
    unavailable();
  }
  const auto service = detail::parseBrowserUri(enrollment.serviceOrigin);
  if (!service || service->scheme != "https" || service->host.empty() || service->hasUserInfo ||
      !service->isBare()) {
    unavailable();
  }
  const auto target = detail::parseBrowserUri(uri);
  if (!target || target->scheme != (upgrade ? "wss" : "https") || target->host.empty() ||
      target->hasUserInfo || target->hasFragment || target->host != service->host ||
      target->effectivePort() != service->effectivePort()) {
    unavailable();
  }
  const std::string path = target->path.empty() ? "/" : target->path;
  const std::string query = target->query.value_or("");
  if (path.size() > kPathLimit || query.size() > kPathLimit) unavailable();

  const std::int64_t issuedAt = now();
  const std::int64_t expiresAt = issuedAt + validity_.count();
  if (expiresAt > kLastSecondOfYear9999) unavailable();
  const Bytes nonce = dependencies_.secureBytes(kNonceBytes);
  if (nonce.size() != kNonceBytes) unavailable();
  const std::string nonceHex = platform::hexEncode(nonce);

  Bytes message;
  for (const std::string& field :
       {std::string("diro-browser-device-v1"), enrollment.account, enrollment.device,
        enrollment.keyId, std::to_string(enrollment.generation), std::string("ostrel-browser"),
        platform::sha256Hex(std::string_view(idToken)), platform::sha256Hex(std::string_view(body)),
        method, path, query, std::to_string(issuedAt), std::to_string(expiresAt), nonceHex}) {
    appendField(message, field);
  }

  platform::Task<Bytes> signing = dependencies_.signer->sign(enrollment, std::move(message));
  const Bytes signature = co_await std::move(signing);
  if (signature.size() != kSignatureBytes) unavailable();
  const Bytes s = lowS(signature);

  platform::Task<BrowserDeviceEnrollment> rereading = dependencies_.signer->enrollment();
  const BrowserDeviceEnrollment after = co_await std::move(rereading);
  if (!after.sameAs(enrollment) || now() >= expiresAt) unavailable();

  const std::string proof =
      "v1." + std::to_string(issuedAt) + "." + std::to_string(expiresAt) + "." + nonceHex + "." +
      platform::hexEncode(platform::ByteView(signature.data(), 32)) + platform::hexEncode(s);
  BrowserDeviceGrant::Headers headers{{"X-Firebase-Auth", idToken},
                                      {"X-Diro-Device", enrollment.device},
                                      {"X-Diro-Device-Key", enrollment.keyId},
                                      {"X-Diro-Device-Proof", proof}};
  co_return BrowserDeviceGrant(enrollment, std::move(headers), issuedAt, expiresAt,
                               *dependencies_.clock);
}

}  // namespace diro::accounts
