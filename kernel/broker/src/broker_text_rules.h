#pragma once

#include <string_view>

// The text kinds shared by the broker's records and its journal. Every check is byte for byte:
// no case folding, no normalisation.
namespace ostrel::core::detail {

inline constexpr std::size_t kMaxIdentifierBytes = 128;
inline constexpr std::size_t kMaxBrokerIdBytes = 64;
inline constexpr std::size_t kDigestBytes = 64;

// 1 to 128 bytes of ASCII letters, digits, '-', '.', ':' and '_'.
bool IsIdentifier(std::string_view text) noexcept;
// Exactly 64 lower-case hexadecimal digits.
bool IsDigest(std::string_view text) noexcept;
// 1 to 64 bytes of ASCII letters, digits, '-', '.' and '_' (no colon).
bool IsBrokerId(std::string_view text) noexcept;

// The identity digest every verifier transcript must name; fixed when the library is built.
std::string_view ExpectedIdentityDigest() noexcept;

}  // namespace ostrel::core::detail
