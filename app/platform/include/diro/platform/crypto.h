#pragma once

// Hashes, HMAC, AES-256-GCM, secure random bytes, UUIDs and base64, all over OpenSSL 3.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace diro::platform {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView asBytes(std::string_view text) {
  return ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
inline std::string asString(ByteView bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string hexEncode(ByteView bytes);
// Throws FormatError for odd lengths and non-hex characters.
Bytes hexDecode(std::string_view hex);

Bytes sha1(ByteView data);
Bytes sha256(ByteView data);
// Lower-case hex digests.
std::string sha1Hex(std::string_view data);
std::string sha256Hex(std::string_view data);
std::string sha256Hex(ByteView data);

// SHA-256 fed piece by piece, for data too large to hold at once.
class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;
  void update(ByteView data);
  // The lower-case hex digest; the stream is spent afterwards.
  std::string finishHex();

 private:
  struct Context;
  Context* context_;
};

// The lower-case hex SHA-256 of a file's bytes, read in chunks (never the whole file at once).
// Refuses a symbolic link; throws std::filesystem::filesystem_error when it cannot be read.
// Blocks: call it off the main loop (runOnWorker).
std::string sha256FileHex(const std::filesystem::path& path);

Bytes hmacSha256(ByteView key, ByteView data);

// Cryptographically secure random bytes; throws StateError if the generator fails.
Bytes randomBytes(std::size_t count);
// A random (version 4) UUID in lower-case 8-4-4-4-12 form.
std::string uuidV4();

inline constexpr std::size_t kAesGcmKeyBytes = 32;
inline constexpr std::size_t kAesGcmNonceBytes = 12;
inline constexpr std::size_t kAesGcmTagBytes = 16;

// AES-256-GCM. seal() returns the ciphertext followed by the 16-byte tag; open() takes the
// same and throws FormatError when the data or the associated data fail authentication.
// A key that is not 32 bytes or a nonce that is not 12 bytes is an ArgumentError.
Bytes aes256GcmSeal(ByteView key, ByteView nonce, ByteView plaintext, ByteView associated = {});
Bytes aes256GcmOpen(ByteView key, ByteView nonce, ByteView sealed, ByteView associated = {});

std::string base64Encode(ByteView data);
// Throws FormatError for text that is not padded standard base64.
Bytes base64Decode(std::string_view text);
// The URL-safe alphabet; encoded without padding. Decoding accepts it with or without padding.
std::string base64UrlEncode(ByteView data);
Bytes base64UrlDecode(std::string_view text);

}  // namespace diro::platform
