#pragma once

// The pairing with a desktop host (Kelvane) on the user's own network, which can serve the
// remote browser's sessions. The pasted "Phone Setup" pins everything: a private IPv4 address
// at port 8789, and the one certificate authority in the text, whose SHA-256 fingerprint must
// match. Each signed-in user has at most one paired host, kept in the preference store.

#include <diro/platform/gobject_ref.h>
#include <diro/platform/preferences.h>

#include <gio/gio.h>

#include <optional>
#include <string>

namespace diro::accounts {

// The TLS trust of a paired host: its certificate authority and nothing else.
using DiroBrowserSecurityContext = platform::GObjectRef<GTlsDatabase>;

inline constexpr const char* kKelvaneSchema = "diro.kelvane.v1";
inline constexpr int kKelvanePort = 8789;

class DiroBrowserHostProfile {
 public:
  // FormatError "Use a valid Phone Setup exported by Kelvane." for any text that breaks a rule.
  static DiroBrowserHostProfile parse(const std::string& text);

  const std::string& serverId() const { return serverId_; }
  // "https://<address>:8789", without a path.
  const std::string& origin() const { return origin_; }
  const std::string& certificateAuthority() const { return certificateAuthority_; }
  const std::string& fingerprint() const { return fingerprint_; }

  // The stored text: the pairing members in their order, which parse() reads back.
  std::string encode() const;
  // A new trust store that holds only this profile's certificate authority.
  DiroBrowserSecurityContext securityContext() const;

  bool operator==(const DiroBrowserHostProfile& other) const = default;

 private:
  DiroBrowserHostProfile() = default;

  std::string serverId_;
  std::string origin_;
  std::string certificateAuthority_;
  std::string fingerprint_;
};

// Whether `host` is a literal IPv4 address in 10/8, 172.16/12 or 192.168/16.
bool isPrivateIpv4Literal(const std::string& host);

// The paired host of each user: "diro.surfer.wifi.v1." + SHA-256 hex of the user id.
class DiroBrowserHostPreferences {
 public:
  explicit DiroBrowserHostPreferences(platform::PreferenceStore& store = platform::PreferenceStore::shared())
      : store_(store) {}

  static std::string keyFor(const std::string& uid);

  // The stored profile, parsed again; a stored text that no longer parses fails as parse().
  std::optional<DiroBrowserHostProfile> load(const std::string& uid);
  // StateError "Could not save the MacBook connection." when the store did not write (the
  // previous profile stays).
  platform::Task<void> save(std::string uid, DiroBrowserHostProfile profile);
  void clear(const std::string& uid);

 private:
  platform::PreferenceStore& store_;
};

}  // namespace diro::accounts
