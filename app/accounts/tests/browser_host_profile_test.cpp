/*
 * Checks how a browser host pairing text is parsed, refused, encoded again and kept per user. The
 * fixture builds a valid pairing around a test certificate authority, and the tests vary its
 * members. Parsing yields a profile; the preferences object writes the profile's encoded text to a
 * preference store under a key derived from the user id, and parses it again on load. The last two
 * tests use real files in a temporary directory, so reopening the store or blocking its path shows
 * what a save really did.
 */
#include <diro/accounts/browser_host_profile.h>
#include <diro/platform/crypto.h>
#include <diro/platform/json.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/test_certificate_authority.h>

#include <diro/platform/task.h>

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace diro::accounts {
namespace {

using platform::OrderedJson;

// A valid server id: 32 lower-case hex digits. The table below refuses the same id in upper case
// and with 31 digits.
const std::string kServerId = "0123456789abcdef0123456789abcdef";

// The SHA-256 of the certificate's DER bytes, taken through OpenSSL's own PEM reader.
std::string fingerprintOf(const std::string& pem) {
  // The BIO reads the string's own memory without copying it, so the string must outlive the BIO.
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                 &BIO_free);
  std::unique_ptr<X509, decltype(&X509_free)> certificate(
      PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), &X509_free);
  unsigned char* der = nullptr;
  // Given a null output pointer, i2d_X509 allocates the buffer itself and returns its length. The
  // caller owns that buffer, so it is freed with OPENSSL_free, and only after the hash has read
  // it.
  const int length = i2d_X509(certificate.get(), &der);
  std::string hex = platform::sha256Hex(platform::ByteView(der, static_cast<std::size_t>(length)));
  OPENSSL_free(der);
  return hex;
}

class BrowserHostProfileTest : public ::testing::Test {
 protected:
  OrderedJson pairing(const std::string& origin = "https://192.168.1.20:8789/") const {
    return {{"schema", "diro.kelvane.v1"},
            {"serverId", kServerId},
            {"origin", origin},
            {"certificateAuthority", authority_.caPem()},
            {"fingerprint", fingerprintOf(authority_.caPem())}};
  }

  // Folds both endings into one string, the normalised origin or the error text, so that one table
  // column can hold either. An exception of another type is not caught here and fails the test.
  static std::string outcome(const std::string& text) {
    try {
      return DiroBrowserHostProfile::parse(text).origin();
    } catch (const FormatError& error) {
      return error.what();
    }
  }

  testing::TestCertificateAuthority authority_{{"kelvane.test"}};
  // Supplies a well-formed certificate that does not match the pairing's fingerprint.
  testing::TestCertificateAuthority otherAuthority_{{"other.test"}};
};

TEST_F(BrowserHostProfileTest, PairingTextsAreJudgedByTheirMembers) {
  const std::string kRefused = "Use a valid Phone Setup exported by Kelvane.";
  // Replaces or adds one member in a fresh valid pairing, so a changed result can be traced to
  // that member.
  auto with = [this](const char* key, OrderedJson value) {
    OrderedJson text = pairing();
    text[key] = std::move(value);
    return text.dump();
  };
  std::string upper = fingerprintOf(authority_.caPem());
  // Still the same digest, so a refusal can only come from the letter case. The cast to unsigned
  // char matters because toupper is undefined for negative values other than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  OrderedJson reordered;
  // The ordered JSON type keeps insertion order, so this loop writes the same five members in a
  // different sequence. Parsing must go by name and not by position.
  for (const char* key : {"fingerprint", "origin", "schema", "certificateAuthority", "serverId"}) {
    reordered[key] = pairing()[key];
  }
  OrderedJson sixth = pairing();
  sixth["label"] = "Desk";
  OrderedJson fifthMissing = pairing();
  fifthMissing.erase("fingerprint");
  // A certificate whose bytes match its fingerprint but which no TLS layer can load.
  const std::string junkPem = "-----BEGIN CERTIFICATE-----\nAAECAwQF\n-----END CERTIFICATE-----\n";
  OrderedJson junk = pairing();
  junk["certificateAuthority"] = junkPem;
  // The hash covers the decoded body of the PEM block, so the fingerprint agrees with the
  // certificate and cannot be the reason for the refusal.
  junk["fingerprint"] = platform::sha256Hex(platform::ByteView(platform::base64Decode("AAECAwQF")));

  struct Case {
    const char* name;
    std::string text;
    std::string result;
  };
  const Case cases[] = {
      {"192.168/16 with a slash", pairing().dump(), "https://192.168.1.20:8789"},
      {"10/8 without a path", pairing("https://10.1.2.3:8789").dump(), "https://10.1.2.3:8789"},
      {"172.31.0.1", pairing("https://172.31.0.1:8789").dump(), "https://172.31.0.1:8789"},
      {"172.16.0.1", pairing("https://172.16.0.1:8789").dump(), "https://172.16.0.1:8789"},
      {"another member order", reordered.dump(), "https://192.168.1.20:8789"},
      {"certificate with trailing white space",
       with("certificateAuthority", authority_.caPem() + "\n\n"), "https://192.168.1.20:8789"},
      {"172.32.0.1", pairing("https://172.32.0.1:8789").dump(), kRefused},
      {"172.15.255.1", pairing("https://172.15.255.1:8789").dump(), kRefused},
      {"public address", pairing("https://8.8.8.8:8789").dump(), kRefused},
      {"no port", pairing("https://192.168.1.20").dump(), kRefused},
      {"port 443 written", pairing("https://192.168.1.20:443").dump(), kRefused},
      {"other port", pairing("https://192.168.1.20:8790").dump(), kRefused},
      {"host name", pairing("https://kelvane.local:8789").dump(), kRefused},
      {"octal-looking address", pairing("https://192.168.001.020:8789").dump(), kRefused},
      {"http", pairing("http://192.168.1.20:8789").dump(), kRefused},
      {"user info", pairing("https://ada@192.168.1.20:8789").dump(), kRefused},
      {"path", pairing("https://192.168.1.20:8789/api").dump(), kRefused},
      {"query", pairing("https://192.168.1.20:8789/?x=1").dump(), kRefused},
      {"fragment", pairing("https://192.168.1.20:8789/#x").dump(), kRefused},
      {"upper-case fingerprint", with("fingerprint", upper), kRefused},
      {"fingerprint of another certificate",
       with("fingerprint", fingerprintOf(otherAuthority_.caPem())), kRefused},
      {"two certificates", with("certificateAuthority", authority_.caPem() + otherAuthority_.caPem()),
       kRefused},
      // Same DER bytes and fingerprint as one certificate; only the second boundary is wrong.
      {"a second, empty certificate",
       with("certificateAuthority",
            authority_.caPem() + "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n"),
       kRefused},
      {"text before the certificate", with("certificateAuthority", "CA\n" + authority_.caPem()),
       kRefused},
      {"certificate the TLS layer cannot load", junk.dump(), kRefused},
      {"sixth member", sixth.dump(), kRefused},
      {"missing member", fifthMissing.dump(), kRefused},
      {"other schema", with("schema", "diro.kelvane.v2"), kRefused},
      {"upper-case server id", with("serverId", "0123456789ABCDEF0123456789ABCDEF"), kRefused},
      {"short server id", with("serverId", kServerId.substr(1)), kRefused},
      {"member that is not a text", with("serverId", 7), kRefused},
      {"over 16,384 characters", with("serverId", std::string(16384, 'a')), kRefused},
      {"not JSON", "Phone Setup", kRefused},
      {"array", "[]", kRefused},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.text), c.result) << c.name;
}

TEST_F(BrowserHostProfileTest, EncodedProfilesParseBackEqual) {
  DiroBrowserHostProfile profile = DiroBrowserHostProfile::parse(pairing().dump());
  EXPECT_EQ(profile.serverId(), kServerId);
  EXPECT_EQ(profile.certificateAuthority(), authority_.caPem());
  const std::string stored = profile.encode();
  // Position 1 is directly after the opening brace, so this also shows that the encoding starts
  // without white space.
  EXPECT_EQ(stored.find("\"schema\""), 1u) << "members in their order, schema first";
  // The stored origin is the normalised one, without the slash that the pairing text had.
  EXPECT_NE(stored.find("\"origin\":\"https://192.168.1.20:8789\""), std::string::npos);
  EXPECT_EQ(DiroBrowserHostProfile::parse(stored), profile);
  EXPECT_NE(profile.securityContext().get(), nullptr);
}

TEST_F(BrowserHostProfileTest, EachUserKeepsOwnPairedHost) {
  testing::TemporaryDirectory home("diro-host-prefs");
  platform::PreferenceStore store(home / "prefs.json");
  DiroBrowserHostPreferences preferences(store);
  DiroBrowserHostProfile first = DiroBrowserHostProfile::parse(pairing().dump());
  // A different origin makes the two profiles unequal, so a mix-up between the users would show.
  DiroBrowserHostProfile second =
      DiroBrowserHostProfile::parse(pairing("https://10.0.0.9:8789").dump());

  EXPECT_EQ(preferences.load("uid-ada"), std::nullopt);
  platform::runUntilComplete(preferences.save("uid-ada", first));
  platform::runUntilComplete(preferences.save("uid-ben", second));
  EXPECT_EQ(preferences.load("uid-ada"), first);
  EXPECT_EQ(preferences.load("uid-ben"), second);
  // The user id enters the key only as a hash behind a fixed prefix. A change to this format would
  // leave pairings that are already stored under keys nobody looks up.
  EXPECT_EQ(DiroBrowserHostPreferences::keyFor("uid-ada"),
            "diro.surfer.wifi.v1." + platform::sha256Hex(std::string_view("uid-ada")));
  EXPECT_EQ(store.getString(DiroBrowserHostPreferences::keyFor("uid-ada")), first.encode());

  // A second store on the same path has to read the file, which proves that the save reached the
  // disk and not just the first store's memory.
  platform::PreferenceStore reopened(home / "prefs.json");
  EXPECT_EQ(DiroBrowserHostPreferences(reopened).load("uid-ada"), first);

  preferences.clear("uid-ada");
  EXPECT_EQ(preferences.load("uid-ada"), std::nullopt);
  EXPECT_EQ(preferences.load("uid-ben"), second);

  // A stored text that no longer parses is an error, not a missing pairing.
  store.setString(DiroBrowserHostPreferences::keyFor("uid-cy"), "{}");
  // The text "{}" is valid JSON but lacks the required members, so load throws instead of
  // returning nullopt as it does for an unknown user.
  EXPECT_THROW(preferences.load("uid-cy"), FormatError);
}

TEST_F(BrowserHostProfileTest, AWriteTheStoreRefusesKeepsThePreviousPairing) {
  testing::TemporaryDirectory home("diro-host-prefs");
  const auto directory = home / "state";
  std::filesystem::create_directory(directory);
  platform::PreferenceStore store(directory / "prefs.json");
  DiroBrowserHostPreferences preferences(store);
  DiroBrowserHostProfile first = DiroBrowserHostProfile::parse(pairing().dump());
  // This save has to succeed first; it is the pairing that must survive the failed one.
  platform::runUntilComplete(preferences.save("uid-ada", first));
  // The store's directory turns into a file, so its next write cannot happen.
  std::filesystem::rename(directory, home / "moved");
  // The temporary stream closes at the end of the statement, leaving a plain file where the store
  // expects its directory.
  std::ofstream(directory) << "not a folder";
  try {
    platform::runUntilComplete(
        preferences.save("uid-ada", DiroBrowserHostProfile::parse(pairing("https://10.0.0.9:8789").dump())));
    // Reached only if the save does not throw. ADD_FAILURE records the failure without throwing,
    // so the handler below is not entered.
    ADD_FAILURE() << "a refused write was reported as saved";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Could not save the MacBook connection.");
  }
  // The old file is no longer at the store's path, so the failed save must also have left the
  // value held by the store unchanged.
  EXPECT_EQ(preferences.load("uid-ada"), first);
}

}  // namespace
}  // namespace diro::accounts
