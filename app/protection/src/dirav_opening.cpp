/*
 * Gives the plain bytes of a protected file or cloud item and shows file contents through a
 * short-lived copy. Both byte paths read the status, ask whether the view is still shown, wait for
 * the user to be verified, and then either decrypt the envelope on disk with the returned key or
 * download the content. Viewing takes plain bytes into a fresh private directory, hands the copy
 * to the viewer, and removes the directory once the viewer's task ends.
 */
#include "dirav_send.h"

#include <diro/platform/errors.h>
#include <diro/protection/dirav_envelope.h>
#include <diro/protection/dirav_opening.h>

#include <glib.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <unistd.h>

namespace diro::protection {
namespace {

using platform::Json;

using detail::send;

bool isPending(const Json& status) { return status.value("phase", Json()) == Json("pending"); }

// g_mkdtemp_full replaces the six X's in place, so it needs a writable buffer, which afterwards
// holds the real name. Mode 0700 applies from creation, leaving no moment when other users could
// enter.
std::filesystem::path makeViewDirectory(const std::filesystem::path& root, const std::string& prefix) {
  const std::string pattern = (root / (prefix + "XXXXXX")).string();
  std::string buffer = pattern;
  if (!g_mkdtemp_full(buffer.data(), 0700)) throw StateError("Cannot secure viewer");
  return buffer;
}

// The "x" in the mode makes fopen fail when the path exists, so the copy cannot overwrite a file
// or write through a link.
void writeFlushed(const std::filesystem::path& path, const platform::Bytes& bytes) {
  FILE* out = std::fopen(path.c_str(), "wbx");
  if (!out) throw platform::FileSystemError("Cannot write the viewer's copy");
  // An empty vector may have a null data pointer, so fwrite is skipped and empty content counts as
  // written.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fflush must come before fsync: it hands stdio's buffer to the kernel, and fsync alone would
  // miss those bytes.
  const bool flushed = std::fflush(out) == 0 && ::fsync(fileno(out)) == 0;
  // The stream is closed whatever happened before, and the three results are judged afterwards, so
  // a failed write does not leak the handle.
  const bool closed = std::fclose(out) == 0;
  if (!written || !flushed || !closed) throw platform::FileSystemError("Cannot write the viewer's copy");
}

}  // namespace

platform::Bytes diroReadDiravEnvelope(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) throw platform::FileSystemError("Cannot read the protected file");
  // Refused before reading: an over-long file would otherwise sit whole in memory until the
  // decryption turned it away.
  if (size > kDiravMaxEnvelopeBytes) throw FormatError("Invalid protected file");
  std::ifstream in(file, std::ios::binary);
  platform::Bytes bytes(size);
  // A short read sets the stream's fail state, so a file that shrank after its size was taken is
  // refused. A file that could not be opened ends here too.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    throw platform::FileSystemError("Cannot read the protected file");
  }
  return bytes;
}

// An empty result means that the file carries no Dirav identity. A cancelled unlock, a closed view
// or a missing lock throws instead.
platform::Task<std::optional<platform::Bytes>> diroDiravLocalBytes(DiroDiravUnlocking unlocking,
                                                                   std::filesystem::path file) {
  const std::optional<std::string> identity = co_await diroLocalDiravIdentity(file);
  if (!identity) co_return std::nullopt;
  const DiroDiravTarget target = DiroDiravTarget::fromIdentity(*identity, unlocking.client->uid());
  const Json empty = Json::object();
  const Json status = co_await send(unlocking.client, "status", target, empty);
  if (status.value("protected", Json(false)) != Json(true)) throw StateError("Protected file state unavailable");
  if (!unlocking.shown()) throw StateError("View closed");
  const std::optional<Json> unlocked = co_await unlocking.verify(unlocking.client, target, status);
  if (!unlocked) throw StateError("Unlock cancelled");
  const platform::Bytes envelope = diroReadDiravEnvelope(file);
  const platform::Bytes key = platform::base64Decode(unlocked->value("key", std::string()));
  platform::Bytes plain = DiroDiravEnvelope::decrypt(envelope, key, *identity);
  unlocking.client->check();
  // A pending lock is finished after decryption has succeeded, which shows that the key fits the
  // envelope on disk.
  if (isPending(status)) {
    const Json finished{{"identity", *identity}};
    co_await send(unlocking.client, "finishLocal", target, finished);
  }
  co_return plain;
}

// An unprotected item is an ordinary answer here and gives an empty result, whereas
// diroDiravLocalBytes throws, because its file already carries an identity.
platform::Task<std::optional<platform::Bytes>> diroDiravCloudBytes(DiroDiravUnlocking unlocking,
                                                                   DiroDiravTarget target) {
  const Json empty = Json::object();
  const Json status = co_await send(unlocking.client, "status", target, empty);
  if (status.value("protected", Json(false)) != Json(true)) co_return std::nullopt;
  if (isPending(status) && target.kind != "local") {
    co_await send(unlocking.client, "repair", target, empty);
  }
  if (!unlocking.shown()) throw StateError("View closed");
  std::optional<Json> unlocked = co_await unlocking.verify(unlocking.client, target, status);
  if (!unlocked) throw StateError("Unlock cancelled");
  platform::Bytes plain = co_await unlocking.client->download(std::move(*unlocked));
  co_return plain;
}

platform::Task<void> diroViewDiravLocal(DiroDiravViewing viewing, std::filesystem::path file) {
  const std::optional<std::string> identity = co_await diroLocalDiravIdentity(file);
  if (!identity) {
    std::filesystem::path shown = file;
    co_await viewing.show(std::move(shown));
    co_return;
  }
  std::optional<platform::Bytes> plain = co_await viewing.plainBytes();
  if (!plain) co_return;
  std::string name = file.filename().string();
  std::string prefix = kDiravViewPrefix;
  auto viewingCopy = diroViewDiravBytes(std::move(viewing), std::move(prefix), std::move(name), std::move(*plain));
  co_await std::move(viewingCopy);
}

platform::Task<void> diroViewDiravBytes(DiroDiravViewing viewing, std::string prefix, std::string fileName,
                                        platform::Bytes plain) {
  const std::filesystem::path directory = makeViewDirectory(viewing.temporaryRoot, prefix);
  std::exception_ptr failure;
  try {
    std::vector<std::string> arguments{"700", directory.string()};
    std::filesystem::path chmod = "/bin/chmod";
    const platform::ProcessResult secured = co_await viewing.runTool(std::move(chmod), std::move(arguments));
    if (!secured.ok()) throw StateError("Cannot secure viewer");
    // diroViewDiravLocal passes the last path component as fileName, so its copy lies directly in
    // the new directory.
    std::filesystem::path copy = directory / fileName;
    writeFlushed(copy, plain);
    if (!viewing.sameAccount()) throw StateError("Account changed");
    co_await viewing.show(std::move(copy));
  } catch (...) {
    failure = std::current_exception();
  }
  // The directory goes on success and on failure. The error_code overload keeps a failed removal
  // from replacing the exception held in `failure`.
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace diro::protection
