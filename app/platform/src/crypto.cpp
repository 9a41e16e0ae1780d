/*
 * Wraps OpenSSL digests, HMAC, random bytes and AES-256-GCM, and converts bytes to and from hex,
 * base64 and base64url. Failures become exceptions: StateError when an OpenSSL operation fails,
 * ArgumentError for a wrong key or nonce size, and FormatError for input that cannot be decoded or
 * authenticated. Files are hashed in chunks through Sha256Stream, while data in memory goes
 * through a one-shot helper. Sealing and opening share one context setup and agree on a layout of
 * ciphertext followed by the tag.
 */
#include <diro/platform/crypto.h>

#include <diro/platform/errors.h>
#include <diro/platform/unique_fd.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <system_error>

namespace diro::platform {
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

Bytes digest(const EVP_MD* type, ByteView data) {
  // Sized for the longest digest OpenSSL offers, then cut to the reported length, which is 32
  // bytes for SHA-256.
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &length, type, nullptr) != 1) {
    throw StateError("The digest could not be computed.");
  }
  out.resize(length);
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The sizes are checked first because OpenSSL gets the key and nonce as bare pointers and would
// read past the end of a short one.
CipherContext gcmContext(ByteView key, ByteView nonce, bool encrypt) {
  if (key.size() != kAesGcmKeyBytes) throw ArgumentError("An AES-256-GCM key has 32 bytes.");
  if (nonce.size() != kAesGcmNonceBytes) throw ArgumentError("An AES-GCM nonce has 12 bytes.");
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context ||
      EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data(),
                        encrypt ? 1 : 0) != 1) {
    throw StateError("The AES-GCM cipher could not be set up.");
  }
  return context;
}

// A null output pointer tells OpenSSL that these bytes are authenticated but not encrypted. They
// must be added before any plaintext or ciphertext.
void addAssociated(EVP_CIPHER_CTX* context, ByteView associated) {
  int ignored = 0;
  if (!associated.empty() &&
      EVP_CipherUpdate(context, nullptr, &ignored, associated.data(),
                       static_cast<int>(associated.size())) != 1) {
    throw StateError("The AES-GCM associated data could not be added.");
  }
}

}  // namespace

struct Sha256Stream::Context {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

Sha256Stream::Sha256Stream() : context_(new Context) {
  if (!context_->md || EVP_DigestInit_ex(context_->md.get(), EVP_sha256(), nullptr) != 1) {
    // The destructor does not run for a constructor that throws, so the context is freed by hand.
    delete context_;
    throw StateError("The digest could not be computed.");
  }
}

Sha256Stream::~Sha256Stream() { delete context_; }

void Sha256Stream::update(ByteView data) {
  if (EVP_DigestUpdate(context_->md.get(), data.data(), data.size()) != 1) {
    throw StateError("The digest could not be computed.");
  }
}

// Ends the digest, so it has to be the last call on the stream: OpenSSL takes no more data after
// the final step without a new init.
std::string Sha256Stream::finishHex() {
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_->md.get(), out.data(), &length) != 1) {
    throw StateError("The digest could not be computed.");
  }
  out.resize(length);
  return hexEncode(out);
}

std::string sha256FileHex(const std::filesystem::path& path) {
  // Reads errno, so it must be called before anything else can overwrite the value left by the
  // failed call.
  auto fail = [&path](const char* what) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
  };
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link; links in
  // earlier parts are still followed.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) fail("Could not open the file to hash");
  Sha256Stream stream;
  std::array<std::uint8_t, 65536> chunk;
  for (;;) {
    const ssize_t count = ::read(fd.get(), chunk.data(), chunk.size());
    if (count < 0) {
      // A signal interrupted the read before any data arrived, so it is simply tried again.
      if (errno == EINTR) continue;
      fail("Could not read the file to hash");
    }
    if (count == 0) break;
    stream.update(ByteView(chunk.data(), static_cast<std::size_t>(count)));
  }
  return stream.finishHex();
}

std::string hexEncode(ByteView bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0x0f]);
  }
  return hex;
}

Bytes hexDecode(std::string_view hex) {
  if (hex.size() % 2 != 0) throw FormatError("The hex text has an odd number of digits.");
  Bytes bytes(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    int high = hexValue(hex[2 * i]);
    int low = hexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) throw FormatError("The hex text has a character that is not hex.");
    // The first digit fills the high four bits: "4f" gives 4 << 4 | 15, which is 79.
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return bytes;
}

Bytes sha1(ByteView data) { return digest(EVP_sha1(), data); }
Bytes sha256(ByteView data) { return digest(EVP_sha256(), data); }
std::string sha1Hex(std::string_view data) { return hexEncode(sha1(asBytes(data))); }
std::string sha256Hex(std::string_view data) { return hexEncode(sha256(asBytes(data))); }
std::string sha256Hex(ByteView data) { return hexEncode(sha256(data)); }

Bytes hmacSha256(ByteView key, ByteView data) {
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  static const std::uint8_t kEmpty = 0;
  // An empty view may carry a null pointer, so an empty key is passed as a real address with
  // length 0.
  if (!HMAC(EVP_sha256(), key.empty() ? &kEmpty : key.data(), static_cast<int>(key.size()),
            data.data(), data.size(), out.data(), &length)) {
    throw StateError("The HMAC could not be computed.");
  }
  out.resize(length);
  return out;
}

Bytes randomBytes(std::size_t count) {
  Bytes bytes(count);
  if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
    throw StateError("The secure random generator failed.");
  }
  return bytes;
}

std::string uuidV4() {
  Bytes b = randomBytes(16);
  // Sets the version and variant bits of a random UUID. The high half of byte 6 becomes 4, so 0xab
  // turns into 0x4b, and the top two bits of byte 8 become 10, so 0xff turns into 0xbf.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
  std::string hex = hexEncode(b);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20);
}

// Returns the ciphertext, which is as long as the plaintext, with the tag behind it. The caller
// must use a fresh nonce for each message under the same key, because GCM loses its protection
// when one repeats.
Bytes aes256GcmSeal(ByteView key, ByteView nonce, ByteView plaintext, ByteView associated) {
  CipherContext context = gcmContext(key, nonce, true);
  addAssociated(context.get(), associated);
  Bytes out(plaintext.size() + kAesGcmTagBytes);
  int written = 0;
  int finalWritten = 0;
  // The order of these calls matters: the tag can be fetched only after the final step. Empty
  // plaintext skips the update and yields just the tag.
  if ((!plaintext.empty() &&
       EVP_EncryptUpdate(context.get(), out.data(), &written, plaintext.data(),
                         static_cast<int>(plaintext.size())) != 1) ||
      EVP_EncryptFinal_ex(context.get(), out.data() + written, &finalWritten) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kAesGcmTagBytes,
                          out.data() + plaintext.size()) != 1) {
    throw StateError("The data could not be sealed.");
  }
  return out;
}

Bytes aes256GcmOpen(ByteView key, ByteView nonce, ByteView sealed, ByteView associated) {
  if (sealed.size() < kAesGcmTagBytes) throw FormatError("The sealed data is too short.");
  CipherContext context = gcmContext(key, nonce, false);
  addAssociated(context.get(), associated);
  const std::size_t cipherLength = sealed.size() - kAesGcmTagBytes;
  Bytes out(cipherLength);
  int written = 0;
  int finalWritten = 0;
  if (cipherLength > 0 &&
      EVP_DecryptUpdate(context.get(), out.data(), &written, sealed.data(),
                        static_cast<int>(cipherLength)) != 1) {
    throw FormatError("The sealed data could not be opened.");
  }
  // Copied because the control call takes a pointer to non-const data.
  Bytes tag(sealed.begin() + static_cast<std::ptrdiff_t>(cipherLength), sealed.end());
  // The expected tag has to be set before the final step, which compares it. Until that succeeds
  // the decrypted bytes are unverified, so they leave this function only afterwards.
  if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kAesGcmTagBytes, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(context.get(), out.data() + written, &finalWritten) != 1) {
    throw FormatError("The sealed data failed its authentication check.");
  }
  return out;
}

std::string base64Encode(ByteView data) {
  // Each started group of 3 bytes takes 4 characters: 4 bytes need 4 * (6 / 3) = 8.
  // EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator.
  std::string out(4 * ((data.size() + 2) / 3), '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                               static_cast<int>(data.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

Bytes base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) throw FormatError("The base64 text has a wrong length.");
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '/';
    // An equals sign may stand only in the last two places, and one before the last must be
    // followed by another, so "ab=c" is rejected.
    bool padding = c == '=' && i + 2 >= text.size() &&
                   (i + 1 == text.size() || text[i + 1] == '=');
    if (!alphabet && !padding) throw FormatError("The base64 text has a character outside base64.");
  }
  Bytes out(3 * (text.size() / 4));
  int length = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                               static_cast<int>(text.size()));
  if (length < 0) throw FormatError("The base64 text could not be decoded.");
  // EVP_DecodeBlock counts the padding as zero bytes; drop them.
  std::size_t padding = 0;
  // For "TQ==" the decoder reports 3 bytes; two padding characters are subtracted, which leaves 1.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  out.resize(static_cast<std::size_t>(length) - padding);
  return out;
}

std::string base64UrlEncode(ByteView data) {
  std::string text = base64Encode(data);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return text;
}

Bytes base64UrlDecode(std::string_view text) {
  std::string standard(text);
  for (char& c : standard) {
    if (c == '-') {
      c = '+';
    } else if (c == '_') {
      c = '/';
    } else if (c == '+' || c == '/') {
      // These two belong to plain base64 and would otherwise pass through unnoticed to
      // base64Decode().
      throw FormatError("The base64url text has a character outside base64url.");
    }
  }
  // One leftover character carries just 6 bits, too few for a byte. Other lengths are padded, so 6
  // characters become 8; text that already has its padding is accepted as well.
  if (standard.size() % 4 == 1) throw FormatError("The base64url text has a wrong length.");
  while (standard.size() % 4 != 0) standard.push_back('=');
  return base64Decode(standard);
}

}  // namespace diro::platform
