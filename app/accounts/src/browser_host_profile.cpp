#include <diro/accounts/browser_host_profile.h>

#include "browser_uri.h"

#include <diro/accounts/ostrel_shared_helpers.h>
#include <diro/platform/crypto.h>
#include <diro/platform/json.h>
#include <diro/platform/pattern_cache.h>
#include <diro/platform/private_files.h>

#include <arpa/inet.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <regex>
#include <string_view>

namespace diro::accounts {
namespace {

constexpr std::size_t kPairingTextLimit = 16384;
constexpr std::string_view kBeginCertificate = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEndCertificate = "-----END CERTIFICATE-----";

[[noreturn]] void invalidSetup() {
  throw FormatError("Use a valid Phone Setup exported by Kelvane.");
}

// The DER bytes of a text holding exactly one PEM certificate.
platform::Bytes certificateDer(const std::string& pem) {
  std::string_view text = pem;
  const std::size_t end = text.find_last_not_of(" \t\r\n\f\v");
  if (end == std::string_view::npos) invalidSetup();
  const std::string_view trimmed = text.substr(0, end + 1);
  const bool framed = trimmed.starts_with(std::string(kBeginCertificate) + "\n") &&
                      trimmed.ends_with("\n" + std::string(kEndCertificate));
  const std::size_t begin = trimmed.find(kBeginCertificate);
  if (!framed || trimmed.find(kBeginCertificate, begin + 1) != std::string_view::npos) {
    invalidSetup();
  }
  std::string base64;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t next = text.find('\n', at);
    if (next == std::string_view::npos) next = text.size();
    const std::string_view line = text.substr(at, next - at);
    if (!line.starts_with("-----")) base64 += line;
    at = next + 1;
  }
  try {
    return platform::base64Decode(base64);
  } catch (const FormatError&) {
    invalidSetup();
  }
}

// A trust store over the PEM text. GIO reads anchors from a file only, so the text passes
// through a private temporary file that is gone before this returns.
DiroBrowserSecurityContext trustStoreFor(const std::string& pem) {
  gchar* path = nullptr;
  const int fd = g_file_open_tmp("diro-kelvane-XXXXXX.pem", &path, nullptr);
  if (fd < 0) throw StateError("Could not prepare the Kelvane certificate authority.");
  const bool written = write(fd, pem.data(), pem.size()) == static_cast<ssize_t>(pem.size());
  close(fd);
  GTlsDatabase* database = written ? g_tls_file_database_new(path, nullptr) : nullptr;
  g_unlink(path);
  g_free(path);
  if (!database) invalidSetup();
  return DiroBrowserSecurityContext::adopt(database);
}

}  // namespace

bool isPrivateIpv4Literal(const std::string& host) {
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1) return false;
  const std::uint32_t value = ntohl(address.s_addr);
  return (value >> 24) == 10 || (value >> 20) == ((172u << 4) | 1u) || (value >> 16) == ((192u << 8) | 168u);
}

DiroBrowserHostProfile DiroBrowserHostProfile::parse(const std::string& text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) ||
      g_utf8_strlen(text.data(), static_cast<gssize>(text.size())) >
          static_cast<glong>(kPairingTextLimit)) {
    invalidSetup();
  }
  const platform::Json value = platform::parseJsonOrDiscarded(text);
  if (!ostrelHasExactKeys(value, {"schema", "serverId", "origin", "certificateAuthority",
                                  "fingerprint"})) {
    invalidSetup();
  }
  for (const auto& [key, member] : value.items()) {
    if (!member.is_string()) invalidSetup();
  }
  DiroBrowserHostProfile profile;
  const std::string schema = value.at("schema");
  profile.serverId_ = value.at("serverId");
  const std::string origin = value.at("origin");
  profile.certificateAuthority_ = value.at("certificateAuthority");
  profile.fingerprint_ = value.at("fingerprint");
  if (schema != kKelvaneSchema ||
      !std::regex_match(profile.serverId_, platform::diroPattern("^[a-f0-9]{32}$"))) {
    invalidSetup();
  }
  const auto uri = detail::parseBrowserUri(origin);
  if (!uri || uri->scheme != "https" || !isPrivateIpv4Literal(uri->host) ||
      uri->port != kKelvanePort || uri->hasUserInfo || !uri->isBare()) {
    invalidSetup();
  }
  profile.origin_ = "https://" + uri->host + ":" + std::to_string(kKelvanePort);
  const platform::Bytes der = certificateDer(profile.certificateAuthority_);
  if (profile.fingerprint_ != platform::sha256Hex(platform::ByteView(der))) invalidSetup();
  // The TLS layer must be able to load it, or the pairing could never connect.
  profile.securityContext();
  return profile;
}

std::string DiroBrowserHostProfile::encode() const {
  platform::OrderedJson stored{{"schema", kKelvaneSchema},
                               {"serverId", serverId_},
                               {"origin", origin_},
                               {"certificateAuthority", certificateAuthority_},
                               {"fingerprint", fingerprint_}};
  return stored.dump();
}

DiroBrowserSecurityContext DiroBrowserHostProfile::securityContext() const {
  return trustStoreFor(certificateAuthority_);
}

std::string DiroBrowserHostPreferences::keyFor(const std::string& uid) {
  return "diro.surfer.wifi.v1." + platform::sha256Hex(std::string_view(uid));
}

std::optional<DiroBrowserHostProfile> DiroBrowserHostPreferences::load(const std::string& uid) {
  std::optional<std::string> stored = store_.getString(keyFor(uid));
  if (!stored) return std::nullopt;
  return DiroBrowserHostProfile::parse(*stored);
}

platform::Task<void> DiroBrowserHostPreferences::save(std::string uid, DiroBrowserHostProfile profile) {
  bool written = false;
  try {
    platform::PreferenceWrite writing = store_.setString(keyFor(uid), profile.encode());
    written = co_await writing;
  } catch (const platform::PrivateFileError&) {
    // A store file it refuses to write (its folder gone or replaced) is a write that did not
    // happen, like a failed one; the store keeps the previous value either way.
  }
  if (!written) throw StateError("Could not save the MacBook connection.");
}

void DiroBrowserHostPreferences::clear(const std::string& uid) { store_.remove(keyFor(uid)); }

}  // namespace diro::accounts
