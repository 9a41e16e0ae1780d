#include <diro/accounts/browser_device_identity.h>
#include <diro/accounts/platform_browser_device_signer.h>
#include <diro/platform/crypto.h>
#include <diro/platform/task.h>
#include <diro_engine/binary_messenger.h>
#include <diro_engine/method_channel.h>

#include <diro/testing/look_alikes.h>

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::accounts {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using platform::Bytes;

constexpr const char* kService = "https://browser.example.test";
const std::string kToken = "eyJ.token-" + std::string(20, 'a');

// A clock the test sets to any second, backwards included.
class SettableClock final : public platform::Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return now_; }
  std::chrono::steady_clock::time_point steadyNow() const override { return {}; }
  platform::TimerHandle startTimer(platform::Milliseconds, std::function<void()>) override {
    return {};
  }
  void set(std::int64_t second) { now_ = std::chrono::system_clock::time_point(std::chrono::seconds(second)); }
  void add(std::int64_t seconds) { now_ += std::chrono::seconds(seconds); }

 private:
  std::chrono::system_clock::time_point now_{std::chrono::seconds(1767225600)};
};

using BigNumber = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

BigNumber groupOrder() {
  std::unique_ptr<EC_GROUP, decltype(&EC_GROUP_free)> group(
      EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1), &EC_GROUP_free);
  return BigNumber(BN_dup(EC_GROUP_get0_order(group.get())), &BN_free);
}

Bytes padded(const BIGNUM* number) {
  Bytes out(32);
  BN_bn2binpad(number, out.data(), 32);
  return out;
}

// A device key store on the native side of the channel, with a P-256 key made now.
class FakeKeyStore {
 public:
  enum class Signature { normal, high, short31, zeroR };

  explicit FakeKeyStore(engine::BinaryMessenger& messenger)
      : channel_(engine::MessengerEndpoint(messenger, engine::MessengerSide::native),
                 PlatformBrowserDeviceSigner::kChannel),
        key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free) {
    answer();
  }
  ~FakeKeyStore() { channel_.setMethodCallHandler({}); }

  // The store answers on its channel (again, after unregister()).
  void answer() {
    channel_.setMethodCallHandler([this](const engine::MethodCall& call,
                                         std::unique_ptr<engine::MethodResult> result) {
      if (call.method == "browserEnrollment") {
        ++enrollmentReads;
        result->success(EncodableValue(enrollment));
        if (onEnrollmentRead) onEnrollmentRead(enrollmentReads);
      } else if (call.method == "signBrowserRequest") {
        const auto& message = call.arguments.member("message")->get<std::vector<std::uint8_t>>();
        signedMessage = Bytes(message.begin(), message.end());
        signedArguments = call.arguments.get<EncodableMap>();
        if (beforeSigning) beforeSigning();
        result->success(EncodableValue(sign(signedMessage)));
      } else {
        result->notImplemented();
      }
    });
  }
  void unregister() { channel_.setMethodCallHandler({}); }

  // The signature the store answers, r then s, shaped as `mode` asks.
  std::vector<std::uint8_t> sign(const Bytes& message) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                     &EVP_MD_CTX_free);
    EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key_.get());
    std::size_t length = 0;
    EVP_DigestSign(context.get(), nullptr, &length, message.data(), message.size());
    std::vector<unsigned char> der(length);
    EVP_DigestSign(context.get(), der.data(), &length, message.data(), message.size());
    const unsigned char* at = der.data();
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> parsed(
        d2i_ECDSA_SIG(nullptr, &at, static_cast<long>(length)), &ECDSA_SIG_free);
    const BIGNUM* r = nullptr;
    const BIGNUM* s = nullptr;
    ECDSA_SIG_get0(parsed.get(), &r, &s);
    BigNumber order = groupOrder();
    BigNumber half(BN_dup(order.get()), &BN_free);
    BN_rshift1(half.get(), half.get());
    BigNumber shaped(BN_dup(s), &BN_free);
    const bool isHigh = BN_cmp(shaped.get(), half.get()) > 0;
    if (mode == Signature::high && !isHigh) BN_sub(shaped.get(), order.get(), shaped.get());
    if (mode == Signature::normal && isHigh) BN_sub(shaped.get(), order.get(), shaped.get());
    Bytes rBytes = padded(r);
    if (mode == Signature::zeroR) rBytes.assign(32, 0);
    answeredS = padded(shaped.get());
    std::vector<std::uint8_t> out(rBytes.begin(), rBytes.end());
    out.insert(out.end(), answeredS.begin(), answeredS.end());
    if (mode == Signature::short31) out.resize(31);
    return out;
  }

  bool verifies(const Bytes& message, const std::string& signatureHex) const {
    Bytes raw = platform::hexDecode(signatureHex);
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> signature(ECDSA_SIG_new(),
                                                                     &ECDSA_SIG_free);
    ECDSA_SIG_set0(signature.get(), BN_bin2bn(raw.data(), 32, nullptr),
                   BN_bin2bn(raw.data() + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int length = i2d_ECDSA_SIG(signature.get(), &der);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                     &EVP_MD_CTX_free);
    EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key_.get());
    const int verdict = EVP_DigestVerify(context.get(), der, static_cast<std::size_t>(length),
                                         message.data(), message.size());
    OPENSSL_free(der);
    return verdict == 1;
  }

  EncodableMap enrollment{{"account", "ada@accounts.orvonix.invalid"},
                          {"device", "pinephone-7f3a"},
                          {"keyId", "key:2026.1"},
                          {"generation", 3},
                          {"serviceOrigin", kService}};
  Signature mode = Signature::normal;
  int enrollmentReads = 0;
  std::function<void(int)> onEnrollmentRead;
  std::function<void()> beforeSigning;
  Bytes signedMessage;
  EncodableMap signedArguments;
  Bytes answeredS;

 private:
  engine::MethodChannel channel_;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

// The canonical message, built here from its definition.
Bytes canonicalMessage(const std::vector<std::string>& fields) {
  Bytes message;
  for (const std::string& field : fields) {
    const auto length = static_cast<std::uint32_t>(field.size());
    for (int shift = 24; shift >= 0; shift -= 8) message.push_back((length >> shift) & 0xff);
    message.insert(message.end(), field.begin(), field.end());
  }
  return message;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts{""};
  for (char c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

class BrowserDeviceTest : public ::testing::Test {
 public:
  BrowserDeviceTest() : store_(messenger_) { resetAuthorizer(); }

  // A new authorizer at the start second, which has read no second yet.
  void resetAuthorizer() {
    clock_.set(1767225600);
    authorizer_.emplace(BrowserDeviceAuthorizer::Dependencies{
        std::make_shared<PlatformBrowserDeviceSigner>(
            engine::MessengerEndpoint(messenger_, engine::MessengerSide::application)),
        &clock_, [](std::size_t count) {
          Bytes nonce(count);
          for (std::size_t i = 0; i < count; ++i) nonce[i] = static_cast<std::uint8_t>(0xa0 + i);
          return nonce;
        }});
  }

  BrowserDeviceGrant authorize(const std::string& method, const std::string& uri,
                               const std::string& token = kToken, const std::string& body = "") {
    return platform::runUntilComplete(authorizer_->authorize(method, uri, token, body));
  }

  std::string outcome(const std::string& method, const std::string& uri,
                      const std::string& token = kToken, const std::string& body = "") {
    try {
      authorize(method, uri, token, body);
      return "granted";
    } catch (const BrowserDeviceUnavailable& error) {
      return error.what();
    }
  }

  engine::BinaryMessenger messenger_;
  SettableClock clock_;
  FakeKeyStore store_;
  const EncodableMap initialEnrollment_ = store_.enrollment;
  std::optional<BrowserDeviceAuthorizer> authorizer_;
};

TEST_F(BrowserDeviceTest, TheProofVerifiesOverTheRebuiltCanonicalMessage) {
  const std::string body = R"({"url":"https://example.org"})";
  BrowserDeviceGrant grant =
      authorize("POST", std::string(kService) + "/api/v1/browser/sessions?mode=merchant&x=%20", kToken, body);

  ASSERT_EQ(grant.headers().size(), 4u);
  EXPECT_EQ(grant.headers()[0], (std::pair<std::string, std::string>{"X-Firebase-Auth", kToken}));
  EXPECT_EQ(grant.headers()[1].first, "X-Diro-Device");
  EXPECT_EQ(grant.headers()[1].second, "pinephone-7f3a");
  EXPECT_EQ(grant.headers()[2], (std::pair<std::string, std::string>{"X-Diro-Device-Key", "key:2026.1"}));
  EXPECT_EQ(grant.headers()[3].first, "X-Diro-Device-Proof");
  EXPECT_EQ(grant.issuedAt(), 1767225600);
  EXPECT_EQ(grant.expiresAt(), grant.issuedAt() + 60);
  EXPECT_EQ(grant.enrollment().generation, 3);
  EXPECT_EQ(store_.enrollmentReads, 2);

  const std::vector<std::string> proof = split(grant.headers()[3].second, '.');
  ASSERT_EQ(proof.size(), 5u);
  EXPECT_EQ(proof[0], "v1");
  EXPECT_EQ(proof[1], std::to_string(grant.issuedAt()));
  EXPECT_EQ(proof[2], std::to_string(grant.expiresAt()));
  EXPECT_EQ(proof[3], "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf");
  ASSERT_EQ(proof[4].size(), 128u);

  const Bytes expected = canonicalMessage(
      {"diro-browser-device-v1", "ada@accounts.orvonix.invalid", "pinephone-7f3a", "key:2026.1",
       "3", "ostrel-browser", platform::sha256Hex(std::string_view(kToken)),
       platform::sha256Hex(std::string_view(body)), "POST", "/api/v1/browser/sessions",
       "mode=merchant&x=%20", proof[1], proof[2], proof[3]});
  EXPECT_EQ(store_.signedMessage, expected);
  EXPECT_TRUE(store_.verifies(expected, proof[4]));
  // The store was asked with the enrolment's map plus the message.
  EXPECT_EQ(store_.signedArguments.find(std::string("generation"))->integer(), 3);
  EXPECT_EQ(store_.signedArguments.find(std::string("serviceOrigin"))->get<std::string>(), kService);
}

TEST_F(BrowserDeviceTest, AHighSIsReplacedByItsLowTwin) {
  store_.mode = FakeKeyStore::Signature::high;
  BrowserDeviceGrant grant = authorize("WS", "wss://browser.example.test:443/api/v1/stream");
  const std::string signatureHex = split(grant.headers()[3].second, '.')[4];
  BigNumber order = groupOrder();
  BigNumber high(BN_bin2bn(store_.answeredS.data(), 32, nullptr), &BN_free);
  BigNumber low(BN_new(), &BN_free);
  BN_sub(low.get(), order.get(), high.get());
  EXPECT_EQ(signatureHex.substr(64), platform::hexEncode(padded(low.get())));
  EXPECT_TRUE(store_.verifies(store_.signedMessage, signatureHex));
}

TEST_F(BrowserDeviceTest, AnEmptyPathIsSignedAsSlashAndNoQueryAsEmpty) {
  BrowserDeviceGrant grant = authorize("GET", kService);
  const std::vector<std::string> proof = split(grant.headers()[3].second, '.');
  EXPECT_EQ(store_.signedMessage,
            canonicalMessage({"diro-browser-device-v1", "ada@accounts.orvonix.invalid",
                              "pinephone-7f3a", "key:2026.1", "3", "ostrel-browser",
                              platform::sha256Hex(std::string_view(kToken)),
                              platform::sha256Hex(std::string_view("")), "GET", "/", "", proof[1],
                              proof[2], proof[3]}));
}

TEST_F(BrowserDeviceTest, EveryRefusalIsTheSameUnavailableError) {
  const std::string kRefused = "Enrolled device verification is unavailable";
  const std::string sessions = std::string(kService) + "/api/v1/browser/sessions";
  struct Case {
    const char* name;
    std::function<void(BrowserDeviceTest&)> arrange;
    std::string method = "POST";
    std::string uri;
    std::string token = kToken;
    std::string body;
    bool granted = false;
  };
  std::vector<Case> cases{
      {"nothing wrong (control)", {}, "POST", "", kToken, "", true},
      {"31-byte signature", [](auto& t) { t.store_.mode = FakeKeyStore::Signature::short31; }},
      {"r = 0", [](auto& t) { t.store_.mode = FakeKeyStore::Signature::zeroR; }},
      {"generation changed between the reads",
       [](auto& t) {
         t.store_.onEnrollmentRead = [&t](int reads) {
           if (reads == 1) t.store_.enrollment.set("generation", 4);
         };
       }},
      {"clock gone back while signing",
       [](auto& t) { t.store_.beforeSigning = [&t] { t.clock_.add(-1); }; }},
      {"expired before the signature arrived",
       [](auto& t) { t.store_.beforeSigning = [&t] { t.clock_.add(60); }; }},
      {"no handler on the channel", [](auto& t) { t.store_.unregister(); }},
      {"generation as text",
       [](auto& t) { t.store_.enrollment.set("generation", "3"); }},
      {"generation zero", [](auto& t) { t.store_.enrollment.set("generation", 0); }},
      {"control character in the account",
       [](auto& t) { t.store_.enrollment.set("account", "ada\x7f"); }},
      {"service origin with a path",
       [](auto& t) { t.store_.enrollment.set("serviceOrigin", std::string(kService) + "/api"); }},
      {"token of 16,385 characters", {}, "POST", "", std::string(16385, 't')},
      {"empty token", {}, "POST", "", ""},
      {"token with a space", {}, "POST", "", "eyJ token"},
      {"body of 5,800,001 bytes", {}, "POST", "", kToken, std::string(5800001, 'b')},
      {"upgrade with a one-byte body", {}, "WS", "wss://browser.example.test/s", kToken, "x"},
      {"upgrade to an https address", {}, "WS", "https://browser.example.test/s"},
      {"another port of the service", {}, "POST", "https://browser.example.test:8443/s"},
      {"another host", {}, "POST", "https://evil.example.test/s"},
      {"lower-case method", {}, "post"},
      {"user info", {}, "POST", "https://ada@browser.example.test/s"},
  };
  for (const std::string& host : diro::testing::lookAlikeHosts("browser.example.test")) {
    cases.push_back({"a host like the service's", {}, "POST", "https://" + host + "/s"});
  }
  for (const Case& c : cases) {
    BrowserDeviceTest& self = *this;
    resetAuthorizer();
    // Each case starts from a store that answers: one before may have unregistered it, and
    // every case after it would then be refused for that alone.
    store_.answer();
    store_.mode = FakeKeyStore::Signature::normal;
    store_.enrollmentReads = 0;
    store_.onEnrollmentRead = {};
    store_.beforeSigning = {};
    store_.enrollment = initialEnrollment_;
    if (c.arrange) c.arrange(self);
    EXPECT_EQ(outcome(c.method, c.uri.empty() ? sessions : c.uri, c.token, c.body),
              c.granted ? "granted" : kRefused)
        << c.name;
  }
}

TEST_F(BrowserDeviceTest, TheClockNeverGoesBackBehindASecondAlreadyUsed) {
  ASSERT_EQ(outcome("GET", kService), "granted");
  // A body of exactly the limit is still signed.
  ASSERT_EQ(outcome("POST", kService, kToken, std::string(5800000, 'b')), "granted");
  clock_.add(-1);
  EXPECT_EQ(outcome("GET", kService), "Enrolled device verification is unavailable");
  clock_.add(1);
  EXPECT_EQ(outcome("GET", kService), "granted");
}

TEST_F(BrowserDeviceTest, AGrantIsLiveForSixtySeconds) {
  BrowserDeviceGrant grant = authorize("GET", kService);
  EXPECT_TRUE(grant.isLive());
  EXPECT_EQ(grant.remaining(), std::chrono::seconds(60));
  clock_.add(59);
  EXPECT_TRUE(grant.isLive());
  clock_.add(1);
  EXPECT_FALSE(grant.isLive());
  EXPECT_EQ(grant.remaining(), std::chrono::seconds(0));
  clock_.add(-61);
  EXPECT_FALSE(grant.isLive());
}

}  // namespace
}  // namespace diro::accounts
