#pragma once

// The Dirav envelope: how a protected file is stored. The key never rests on the phone; the
// Dirav service hands it over for one encryption or decryption.
//
//   "QVHX0001" | L (4 bytes, big-endian, 0..512) | identity (L bytes, UTF-8) | nonce (12) |
//   AES-256-GCM ciphertext | tag (16)
//
// The header (magic, length, identity) is the associated data, so an envelope whose identity
// was changed does not open.

#include <diro/platform/crypto.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace diro::protection {

inline constexpr const char* kDiravMagic = "QVHX0001";
inline constexpr std::size_t kDiravMaxIdentityBytes = 512;
inline constexpr std::size_t kDiravMaxPlainBytes = 64u * 1024u * 1024u;
inline constexpr std::size_t kDiravMaxEnvelopeBytes = kDiravMaxPlainBytes + 1024u;
// Magic, length, nonce and tag.
inline constexpr std::size_t kDiravOverheadBytes = 40;

class DiroDiravEnvelope {
 public:
  // The envelope of `plain`. DiroFileSystemError "Protect files up to 64 MiB." for more than
  // 64 MiB, FormatError "Invalid identity" for an identity over 512 bytes, ArgumentError for a
  // key that is not 32 bytes.
  static platform::Bytes encrypt(platform::ByteView plain, platform::ByteView key, const std::string& identity);

  // The plain bytes, or a failure before any of them is given: FormatError "Invalid protected
  // file" (not an envelope, another identity, too long), the errors of identity(), and the
  // cipher's FormatError for another key or a changed byte.
  static platform::Bytes decrypt(platform::ByteView envelope, platform::ByteView key,
                                 const std::string& expectedIdentity);

  // The identity of a whole envelope or of its first bytes; nothing when the bytes do not begin
  // with the magic. FormatError "Incomplete Dirav file" (magic but under 12 bytes), "Invalid
  // Dirav file" (L over 512, or fewer than L + 40 bytes) or "Invalid Dirav identity" (not
  // UTF-8).
  static std::optional<std::string> identity(platform::ByteView bytes);
};

}  // namespace diro::protection
