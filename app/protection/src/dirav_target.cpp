/*
 * Describes what a lock belongs to by kind and id, and recovers both from the uid:kind:id identity
 * stored with a protected file.
 */
#include <diro/protection/dirav_target.h>

#include <diro/platform/errors.h>

namespace diro::protection {

platform::Json DiroDiravTarget::toJson() const { return platform::Json{{"kind", kind}, {"id", id}}; }

// The colon is not allowed, so an id cannot disturb the splitting of an identity.
bool diroIsDiravItemId(const std::string& id) {
  if (id.empty() || id.size() > 128) return false;
  for (const char c : id) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

bool diroIsDiravKind(const std::string& kind) {
  return kind == "local" || kind == "cloud" || kind == "shared";
}

// "u1:cloud:v17_5" has colons at 2 and 8, giving kind "cloud" and id "v17_5".
DiroDiravTarget DiroDiravTarget::fromIdentity(const std::string& identity, const std::string& uid) {
  const auto first = identity.find(':');
  const auto second = first == std::string::npos ? std::string::npos : identity.find(':', first + 1);
  const bool threeParts = second != std::string::npos && identity.find(':', second + 1) == std::string::npos;
  if (threeParts) {
    DiroDiravTarget target{identity.substr(first + 1, second - first - 1), identity.substr(second + 1)};
    // An empty uid is refused explicitly, since it would otherwise equal the empty first part of
    // ":cloud:x".
    if (!uid.empty() && identity.substr(0, first) == uid && diroIsDiravKind(target.kind) &&
        diroIsDiravItemId(target.id)) {
      return target;
    }
  }
  throw FormatError("Sign in to the account that protected this file.");
}

}  // namespace diro::protection
