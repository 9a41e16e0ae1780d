/*
 * Seals a file's bytes in memory and opens them again. An envelope is 8 magic bytes, the
 * identity's length in 4 bytes, the identity, a nonce and the AES-256-GCM output. The identity
 * stays readable without the key, but the header is authenticated with the content, so a changed
 * identity makes decrypt() fail. decrypt() relies on the size checks in identity() before it
 * slices the bytes.
 */
#include <diro/protection/dirav_envelope.h>

#include <diro/files/file_system_error.h>
#include <diro/platform/errors.h>

#include <glib.h>

#include <cstring>

namespace diro::protection {
namespace {

constexpr std::size_t kMagicBytes = 8;
constexpr std::size_t kHeaderFixed = 12;

}  // namespace

platform::Bytes DiroDiravEnvelope::encrypt(platform::ByteView plain, platform::ByteView key,
                                           const std::string& identity) {
  if (plain.size() > kDiravMaxPlainBytes) throw files::DiroFileSystemError("Protect files up to 64 MiB.", "");
  if (identity.size() > kDiravMaxIdentityBytes) throw FormatError("Invalid identity");
  platform::Bytes header(kHeaderFixed + identity.size());
  std::memcpy(header.data(), kDiravMagic, kMagicBytes);
  const auto length = static_cast<std::uint32_t>(identity.size());
  // Highest byte first: an identity of 300 bytes is stored as 0, 0, 1, 44.
  header[8] = static_cast<std::uint8_t>(length >> 24);
  header[9] = static_cast<std::uint8_t>(length >> 16);
  header[10] = static_cast<std::uint8_t>(length >> 8);
  header[11] = static_cast<std::uint8_t>(length);
  std::memcpy(header.data() + kHeaderFixed, identity.data(), identity.size());
  // Drawn anew for each call, because GCM loses its protection when a nonce repeats under one key.
  const platform::Bytes nonce = platform::randomBytes(platform::kAesGcmNonceBytes);
  const platform::Bytes sealed = platform::aes256GcmSeal(key, nonce, plain, header);
  platform::Bytes envelope;
  envelope.reserve(header.size() + nonce.size() + sealed.size());
  envelope.insert(envelope.end(), header.begin(), header.end());
  envelope.insert(envelope.end(), nonce.begin(), nonce.end());
  envelope.insert(envelope.end(), sealed.begin(), sealed.end());
  return envelope;
}

// nullopt means that the bytes are not an envelope at all; bytes that start with the magic but are
// damaged throw instead. Seven bytes give nullopt, while the magic alone throws.
std::optional<std::string> DiroDiravEnvelope::identity(platform::ByteView bytes) {
  if (bytes.size() < kMagicBytes || std::memcmp(bytes.data(), kDiravMagic, kMagicBytes) != 0) return std::nullopt;
  if (bytes.size() < kHeaderFixed) throw FormatError("Incomplete Dirav file");
  const std::size_t length = (std::size_t{bytes[8]} << 24) | (std::size_t{bytes[9]} << 16) |
                             (std::size_t{bytes[10]} << 8) | std::size_t{bytes[11]};
  // The length comes from the file, so it is bounded before the text is read or the nonce is
  // sliced.
  if (length > kDiravMaxIdentityBytes || bytes.size() < length + kDiravOverheadBytes) {
    throw FormatError("Invalid Dirav file");
  }
  const auto* text = reinterpret_cast<const char*>(bytes.data() + kHeaderFixed);
  // With an explicit length this also refuses a NUL byte inside the identity.
  if (!g_utf8_validate(text, static_cast<gssize>(length), nullptr)) throw FormatError("Invalid Dirav identity");
  return std::string(text, length);
}

platform::Bytes DiroDiravEnvelope::decrypt(platform::ByteView envelope, platform::ByteView key,
                                           const std::string& expectedIdentity) {
  const std::optional<std::string> found = identity(envelope);
  if (!found || *found != expectedIdentity || envelope.size() > kDiravMaxEnvelopeBytes) {
    throw FormatError("Invalid protected file");
  }
  const std::size_t header = kHeaderFixed + found->size();
  const platform::ByteView nonce = envelope.subspan(header, platform::kAesGcmNonceBytes);
  const platform::ByteView sealed = envelope.subspan(header + platform::kAesGcmNonceBytes);
  // The header goes in exactly as found, since it was part of what encrypt() authenticated.
  return platform::aes256GcmOpen(key, nonce, sealed, envelope.first(header));
}

}  // namespace diro::protection
