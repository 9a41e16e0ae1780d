/*
 * Keeps one JSON document per uid, sealed with AES-256-GCM under a single device key in a private
 * directory. Reads and writes are handed to queue_, which runs readNow and writeNow. Both check
 * the signed-in account, call open() to have key_ loaded, and check the account again once the
 * cryptography is done. A write goes to a temporary file that then replaces the old one by rename.
 */
#include <diro/rings/daza_ra_vault.h>

#include <diro/platform/unique_fd.h>
#include <diro/platform/utf16_text.h>

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace diro::rings {
namespace {

using platform::Bytes;
using platform::OrderedJson;
using platform::Task;

// Part of every envelope's associated data; changing it would make every stored file
// unreadable.
constexpr std::string_view kAssociatedLabel = "diro.daza-ra.vault.v1:";

[[noreturn]] void refuse(const char* sentence) { throw StateError(sentence); }

// lstat examines the link itself instead of its target. A path that does not exist passes, so
// callers can check a file before creating it.
void notLink(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) refuse("Unsafe local storage");
}

// A dangling link counts as present here, because lstat does not follow it.
bool presentAt(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

void writeAll(int fd, std::string_view data) {
  // write may take only part of the data, so the accepted bytes are dropped from the front and the
  // rest is tried again. An interrupted call is simply repeated.
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw StateError(std::string("The local history could not be written: ") +
                       std::strerror(errno));
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  // Flushed before returning, so that writeNow renames a file whose content has already been
  // handed to the disk.
  if (::fsync(fd) != 0) {
    throw StateError(std::string("The local history could not be flushed: ") +
                     std::strerror(errno));
  }
}

// The whole file, read without following a link; nothing when it is longer than `limit`.
std::optional<std::string> readWhole(const std::filesystem::path& path, std::size_t limit) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    // With O_NOFOLLOW, open reports ELOOP when the last path component is a link.
    if (errno == ELOOP) refuse("Unsafe local storage");
    throw StateError(std::string("The local history could not be read: ") + std::strerror(errno));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw StateError("The local history could not be read.");
  // This spares reading a file already known to be too long; the check inside the loop covers one
  // that grows while it is read.
  if (static_cast<std::uintmax_t>(info.st_size) > limit) return std::nullopt;
  std::string content;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw StateError("The local history could not be read.");
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
    if (content.size() > limit) return std::nullopt;
  }
  return content;
}

// Binding the uid into the tag means an envelope copied to another account's file name fails
// authentication when it is opened there.
Bytes associatedData(const std::string& uid) {
  std::string text(kAssociatedLabel);
  text += uid;
  return Bytes(text.begin(), text.end());
}

const std::string& envelopeText(const OrderedJson& envelope, const char* key) {
  return platform::requireString(envelope, key);
}

}  // namespace

std::unique_ptr<DazaRaVault> DazaRaVault::device(OwnerProbe owner, Dependencies dependencies) {
  const char* home = std::getenv("HOME");
  // Without this refusal, an empty HOME would yield a relative path that depends on the working
  // directory.
  if (!home || !*home) refuse("Local storage unavailable");
  return std::make_unique<DazaRaVault>(std::filesystem::path(home) / ".local/share/diro/daza-ra",
                                       std::move(owner), dependencies);
}

DazaRaVault::DazaRaVault(std::filesystem::path directory, OwnerProbe owner,
                         Dependencies dependencies)
    : directory_(std::move(directory)), owner_(std::move(owner)), dependencies_(dependencies) {}

DazaRaVault::~DazaRaVault() {
  if (key_) OPENSSL_cleanse(key_->data(), key_->size());
}

// Hashing gives a fixed-length hexadecimal name, so slashes or dots in a uid never reach the path.
std::filesystem::path DazaRaVault::fileFor(const std::string& uid) const {
  return directory_ / (platform::sha256Hex(uid) + ".json");
}

Task<std::optional<OrderedJson>> DazaRaVault::read(std::string uid) {
  return queue_.run([this, uid = std::move(uid)] { return readNow(uid); });
}

Task<void> DazaRaVault::write(std::string uid, OrderedJson document) {
  return queue_.run(
      [this, uid = std::move(uid), document = std::move(document)] { return writeNow(uid, document); });
}

// Called again after waits, since the signed-in account can change while a task is suspended. The
// uid must be 1 to 128 UTF-16 units long and equal to the account owner_ reports now.
void DazaRaVault::owned(const std::string& uid) const {
  const int length = platform::utf16Length(uid);
  std::optional<std::string> signedIn = owner_();
  if (length < 1 || length > 128 || !signedIn || *signedIn != uid) {
    refuse("The signed-in account changed");
  }
}

// Runs the chmod tool as a child process with a ten-second limit, tied to this object's lifetime
// through the ticket's token. A missing tool or a failed run stops the caller, so nothing proceeds
// with unconfirmed permissions.
Task<void> DazaRaVault::setMode(const std::filesystem::path& path, const char* mode) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<std::filesystem::path> chmod = dependencies_.tools->find("chmod");
  if (!chmod) refuse("Private local storage unavailable");
  platform::ProcessOptions options;
  options.timeout = platform::Milliseconds(10000);
  options.cancel = ticket.token();
  std::vector<std::string> arguments{std::string(mode), path.string()};
  platform::ProcessResult result =
      co_await platform::runProcess(*chmod, std::move(arguments), std::move(options));
  ticket.check();
  if (!result.ok()) refuse("Private local storage unavailable");
}

Task<void> DazaRaVault::open() {
  // key_ is set only as the last step below, so an open that failed part way starts from the
  // beginning on the next call.
  if (key_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  notLink(directory_);
  std::error_code error;
  std::filesystem::create_directories(directory_, error);
  if (error) refuse("Private local storage unavailable");
  co_await setMode(directory_, "700");
  ticket.check();
  const std::filesystem::path keyPath = directory_ / "device.key";
  notLink(keyPath);
  // A key is made only when nothing exists at the path. Replacing an existing one would leave
  // every stored envelope impossible to decrypt.
  if (!presentAt(keyPath)) {
    co_await makeKey(keyPath);
    ticket.check();
  }
  co_await setMode(keyPath, "600");
  ticket.check();
  // The limit is exactly the key length: a longer file comes back as nothing and a shorter one
  // fails the size test, so both are refused.
  std::optional<std::string> key = readWhole(keyPath, platform::kAesGcmKeyBytes);
  if (!key || key->size() != platform::kAesGcmKeyBytes) {
    if (key) OPENSSL_cleanse(key->data(), key->size());
    refuse("Local encryption key unavailable");
  }
  key_ = Bytes(key->begin(), key->end());
  OPENSSL_cleanse(key->data(), key->size());
}

Task<void> DazaRaVault::makeKey(const std::filesystem::path& keyPath) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // O_EXCL lets only one creator succeed, so two processes starting together cannot overwrite each
  // other's key.
  platform::UniqueFd fd(
      ::open(keyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) {
    // Another process made the key in between: use that one.
    if (errno == EEXIST) co_return;
    refuse("Private local storage unavailable");
  }
  // A key file left empty or short by a failure here would refuse every later open, so a
  // creation that does not complete takes its file away again.
  std::exception_ptr failure;
  // The EEXIST return above comes before this block, so the unlink below is reached only when this
  // call created the file.
  try {
    co_await setMode(keyPath, "600");
    ticket.check();
    Bytes key = platform::randomBytes(platform::kAesGcmKeyBytes);
    std::string_view bytes(reinterpret_cast<const char*>(key.data()), key.size());
    try {
      writeAll(fd.get(), bytes);
    } catch (...) {
      OPENSSL_cleanse(key.data(), key.size());
      throw;
    }
    OPENSSL_cleanse(key.data(), key.size());
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    ::unlink(keyPath.c_str());
    std::rethrow_exception(failure);
  }
}

Task<void> DazaRaVault::writeNow(std::string uid, OrderedJson document) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  owned(uid);
  co_await open();
  ticket.check();
  std::string plaintext = document.dump();
  if (plaintext.size() > kMaxDocumentBytes) refuse("Local history is too large");
  // GCM must not reuse a nonce under the same key, and this key serves every uid and every write,
  // so each write draws a new one.
  Bytes nonce = platform::randomBytes(platform::kAesGcmNonceBytes);
  Bytes sealed =
      platform::aes256GcmSeal(*key_, nonce, platform::asBytes(plaintext), associatedData(uid));
  OPENSSL_cleanse(plaintext.data(), plaintext.size());
  // open() may have waited, so the account is confirmed again before anything is put on disk.
  owned(uid);
  // The sealed bytes are the ciphertext followed by the tag. A 100-byte document gives 100 bytes
  // for "cipher", and the remaining kAesGcmTagBytes go to "mac"; readNow joins them again in that
  // order.
  const std::size_t cipherLength = sealed.size() - platform::kAesGcmTagBytes;
  OrderedJson envelope = OrderedJson::object();
  envelope["v"] = 1;
  envelope["nonce"] = platform::base64Encode(nonce);
  envelope["cipher"] = platform::base64Encode(platform::ByteView(sealed.data(), cipherLength));
  envelope["mac"] = platform::base64Encode(
      platform::ByteView(sealed.data() + cipherLength, platform::kAesGcmTagBytes));
  const std::string text = envelope.dump();
  // Every envelope written must stay readable: refuse one the read limit would refuse.
  if (text.size() > kMaxEnvelopeBytes) refuse("Local history is too large");

  const std::filesystem::path file = fileFor(uid);
  std::filesystem::path temporary = file;
  // The temporary file sits beside the target, so the rename stays within one file system and a
  // reader finds either the old envelope or the new one.
  temporary += ".cipher.tmp";
  notLink(file);
  notLink(temporary);
  std::exception_ptr failure;
  try {
    // O_TRUNC lets a leftover from an interrupted write be reused instead of blocking later ones.
    platform::UniqueFd fd(::open(temporary.c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
      if (errno == ELOOP) refuse("Unsafe local storage");
      refuse("Private local storage unavailable");
    }
    co_await setMode(temporary, "600");
    ticket.check();
    writeAll(fd.get(), text);
    // Last account check before the old envelope is replaced; a refusal here leaves it untouched.
    owned(uid);
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
      throw StateError(std::string("The local history could not be replaced: ") +
                       std::strerror(errno));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // After a successful rename the temporary name is gone, so this clears up only after a failure.
  if (presentAt(temporary)) ::unlink(temporary.c_str());
  if (failure) std::rethrow_exception(failure);
}

Task<std::optional<OrderedJson>> DazaRaVault::readNow(std::string uid) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  owned(uid);
  co_await open();
  ticket.check();
  const std::filesystem::path file = fileFor(uid);
  notLink(file);
  // No file means nothing was saved yet, which is reported as an empty result and not as an error.
  if (!presentAt(file)) co_return std::nullopt;
  std::optional<std::string> text = readWhole(file, kMaxEnvelopeBytes);
  if (!text) refuse("Local history is too large");
  OrderedJson envelope = platform::parseOrderedJson(*text, "The local history");
  platform::requireObject(envelope, "The local history");
  auto version = envelope.find("v");
  // Comparing as double accepts both 1 and 1.0. Any other version is refused before decryption is
  // tried.
  if (version == envelope.end() || !version->is_number() || version->get<double>() != 1.0) {
    refuse("Unsupported local history");
  }
  Bytes sealed = platform::base64Decode(envelopeText(envelope, "cipher"));
  Bytes nonce = platform::base64Decode(envelopeText(envelope, "nonce"));
  Bytes mac = platform::base64Decode(envelopeText(envelope, "mac"));
  sealed.insert(sealed.end(), mac.begin(), mac.end());
  Bytes plaintext = platform::aes256GcmOpen(*key_, nonce, sealed, associatedData(uid));
  // Keeps decrypted text from being returned if the account changed while open() waited.
  owned(uid);
  std::string json = platform::asString(plaintext);
  OPENSSL_cleanse(plaintext.data(), plaintext.size());
  OrderedJson document = platform::parseOrderedJson(json, "The local history");
  OPENSSL_cleanse(json.data(), json.size());
  platform::requireObject(document, "The local history");
  co_return document;
}

}  // namespace diro::rings
