/*
 * Checks identifiers, broker ids and digests against plain ASCII ranges, so the locale has no
 * influence, and returns the identity digest that the build supplies as a macro.
 */
#include "broker_text_rules.h"

#ifndef VORN_BROKER_IDENTITY_DIGEST
#error "VORN_BROKER_IDENTITY_DIGEST must be set by the build"
#endif

namespace ostrel::core::detail {
namespace {

bool IsAsciiAlnum(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Accepts an empty text, so both callers test for emptiness themselves. "a:b" passes for
// IsIdentifier, which allows the colon, and fails for IsBrokerId.
bool AllOf(std::string_view text, bool allow_colon) noexcept {
  for (const char c : text) {
    if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_') continue;
    if (allow_colon && c == ':') continue;
    return false;
  }
  return true;
}

constexpr std::string_view kIdentityDigest = VORN_BROKER_IDENTITY_DIGEST;

}  // namespace

bool IsIdentifier(std::string_view text) noexcept {
  return !text.empty() && text.size() <= kMaxIdentifierBytes && AllOf(text, true);
}

bool IsBrokerId(std::string_view text) noexcept {
  return !text.empty() && text.size() <= kMaxBrokerIdBytes && AllOf(text, false);
}

bool IsDigest(std::string_view text) noexcept {
  if (text.size() != kDigestBytes) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string_view ExpectedIdentityDigest() noexcept {
  // A digest of the wrong length stops the build instead of surfacing in a running broker.
  static_assert(kIdentityDigest.size() == kDigestBytes, "identity digest must be 64 hex digits");
  return kIdentityDigest;
}

}  // namespace ostrel::core::detail
