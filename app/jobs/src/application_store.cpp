/*
 * Keeps one account's application bundle encrypted on disk and writes its resumes out as PDF
 * files. Load, save, export and removal go through serialized, which checks the account, prepares
 * the input and queues a step for that owner; the step then does its file work on a worker and
 * checks the account again before it returns. The steps share one immutable State by shared
 * pointer, so a queued step does not need the store to outlive it. The key and the sealed data lie
 * side by side in a folder named by the hash of the uid.
 */
#include <diro/jobs/application_store.h>

#include <diro/files/user_directories.h>
#include <diro/platform/errors.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/platform/paths.h>
#include <diro/platform/private_files.h>
#include <diro/platform/worker.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>

namespace diro::jobs {

using platform::Bytes;
using platform::Task;
namespace fs = std::filesystem;

struct DiroApplicationStore::State {
  std::string uid;
  IsCurrent isCurrent;
  std::string ownerHash;

  void check() const {
    // An empty uid or a missing callback is refused just like a real account change.
    if (uid.empty() || !isCurrent || !isCurrent()) throw StateError("Account changed. Open Jobs again.");
  }
  fs::path folder() const { return diroApplicationSupportDirectory() / "jobs-applications-v1" / ownerHash; }
};

namespace {

using State = DiroApplicationStore::State;
using StatePtr = std::shared_ptr<const State>;

constexpr std::uintmax_t kDataLimit = 6500000;
constexpr std::size_t kKeyBytes = platform::kAesGcmKeyBytes;
// A sealed file holds the nonce, the ciphertext and the tag. Anything shorter than nonce and tag
// together cannot be opened, and the split in loadStep relies on this having been checked.
constexpr std::size_t kSealedMinimum = platform::kAesGcmNonceBytes + platform::kAesGcmTagBytes;

// The private directory, made with its parents; its failures are the store's own sentence.
void protectedDirectory(const fs::path& folder) {
  try {
    platform::ensurePrivateDirectory(folder);
  } catch (const platform::PrivateFileError&) {
    throw platform::FileSystemError("Unable to protect application data.");
  }
}

bool present(const fs::path& path) {
  struct stat info {};
  // lstat does not follow links, so a dangling link named key still counts as a key and no new one
  // is made in its place.
  return ::lstat(path.c_str(), &info) == 0;
}

Bytes readAll(const fs::path& path, std::uintmax_t limit) {
  std::optional<std::string> text = platform::readPrivateFile(path, limit);
  if (!text) throw platform::FileSystemError("The file disappeared: " + path.string());
  return Bytes(text->begin(), text->end());
}

// The account's key: read when there is one; refused when data exists without it (the data
// stays readable once the key comes back); otherwise made. Worker only.
Bytes accountKey(const fs::path& folder) {
  const fs::path key = folder / "key";
  if (present(key)) {
    std::error_code error;
    if (fs::file_size(key, error) != kKeyBytes || error) throw FormatError("Invalid application key.");
    return readAll(key, kKeyBytes);
  }
  if (present(folder / "data")) throw FormatError("Application key is missing. Saved data was preserved.");
  Bytes fresh = platform::randomBytes(kKeyBytes);
  platform::writePrivateFile(key, fresh);
  return fresh;
}

// The account's folder, made private; the account is checked around the wait.
Task<fs::path> accountDirectory(StatePtr state) {
  state->check();
  fs::path folder = state->folder();
  auto making = platform::runOnWorker([folder] { protectedDirectory(folder); });
  co_await std::move(making);
  state->check();
  co_return folder;
}

// The queued task's outcome, or the failure met before it could be queued.
template <class T>
Task<T> settled(std::exception_ptr early, std::optional<Task<T>> queued) {
  // Rethrowing inside the coroutine is what puts the failure into the task. When early is set,
  // queued is empty and must not be touched.
  if (early) std::rethrow_exception(early);
  if constexpr (std::is_void_v<T>) {
    co_await std::move(*queued);
  } else {
    co_return co_await std::move(*queued);
  }
}

// Runs `action` as the next step of the owner's queue; the place is taken at the call, so
// operations run in call order. A failure before queueing (the account, a refused input)
// arrives through the task as any other.
template <class Prepare>
auto serialized(const StatePtr& state, Prepare prepare) -> std::invoke_result_t<std::invoke_result_t<Prepare&>&> {
  using Result = typename std::invoke_result_t<std::invoke_result_t<Prepare&>&>::value_type;
  // prepare runs during the call itself, which is why save and exportPdf may capture their
  // parameters by reference. The action it returns runs later and has to own its data.
  try {
    state->check();
    auto action = prepare();
    // The key names the data directory and the owner, so load, save, export and removal for one
    // account share a queue, even across separate store objects.
    const std::string key = diroApplicationSupportDirectory().string() + "/" + state->ownerHash;
    return settled<Result>(nullptr, platform::KeyedSerialQueues::shared().run(key, std::move(action)));
  } catch (...) {
    return settled<Result>(std::current_exception(), std::nullopt);
  }
}

struct SavedData {
  Bytes key;
  Bytes sealed;
};

Task<DiroApplicationBundle> loadStep(StatePtr state) {
  auto locating = accountDirectory(state);
  const fs::path folder = co_await std::move(locating);
  auto reading = platform::runOnWorker([folder]() -> std::optional<SavedData> {
    const fs::path data = folder / "data";
    // Data is looked for before the key: a first load of an empty account ends here and creates no
    // key. Past this point data has been seen, so accountKey is there to read the key or to
    // refuse, not to make one.
    if (!present(data)) return std::nullopt;
    std::error_code error;
    if (fs::file_size(data, error) > kDataLimit && !error) throw FormatError("Saved application is too large.");
    Bytes sealed = readAll(data, kDataLimit);
    Bytes key = accountKey(folder);
    if (sealed.size() < kSealedMinimum) throw FormatError("Damaged application data.");
    return SavedData{std::move(key), std::move(sealed)};
  });
  std::optional<SavedData> saved = co_await std::move(reading);
  state->check();
  if (!saved) co_return DiroApplicationBundle(DiroApplicationProfile::empty());

  const platform::ByteView all(saved->sealed);
  // The first bytes are the nonce and the rest is the ciphertext with its tag, as saveStep lays
  // them out. The owner hash is authenticated along with them, so it must be the same hash that
  // was used for sealing.
  const Bytes plaintext = platform::aes256GcmOpen(saved->key, all.first(platform::kAesGcmNonceBytes),
                                                  all.subspan(platform::kAesGcmNonceBytes),
                                                  platform::asBytes(state->ownerHash));
  state->check();
  platform::Json map = platform::parseJsonObject(platform::asString(plaintext), "The saved application");
  co_return DiroApplicationBundle::fromMap(map);
}

Task<void> saveStep(StatePtr state, std::shared_ptr<const DiroApplicationBundle> bundle) {
  auto locating = accountDirectory(state);
  const fs::path folder = co_await std::move(locating);
  auto keying = platform::runOnWorker([folder] { return accountKey(folder); });
  Bytes key = co_await std::move(keying);
  state->check();
  const std::string plaintext = bundle->toMap().dump();
  // Each save needs a fresh nonce, since using one twice under the same key breaks AES-GCM. The
  // buffer starts as the nonce and the ciphertext is appended to it, which gives the file layout
  // that loadStep splits.
  Bytes sealed = platform::randomBytes(platform::kAesGcmNonceBytes);
  const Bytes cipher = platform::aes256GcmSeal(key, sealed, platform::asBytes(plaintext), platform::asBytes(state->ownerHash));
  sealed.insert(sealed.end(), cipher.begin(), cipher.end());
  auto writing = platform::runOnWorker([target = folder / "data", sealed = std::move(sealed)] {
    platform::writePrivateFile(target, sealed);
  });
  co_await std::move(writing);
  state->check();
}

Task<fs::path> exportStep(StatePtr state, std::shared_ptr<const Bytes> pdf) {
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw StateError("The documents folder could not be found.");
  auto locating = files::loadDiroDocuments(home);
  const std::string documents = co_await std::move(locating);
  state->check();
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  const fs::path folder = fs::path(documents) / "Jobs resumes" / state->ownerHash;
  // The name carries the microseconds since 1970, which keeps exports made at different times
  // apart: a count of 1700000000000000 gives Resume-1700000000000000.pdf.
  const fs::path target = folder / ("Resume-" + std::to_string(now.count()) + ".pdf");
  auto writing = platform::runOnWorker([folder, target, pdf] {
    protectedDirectory(folder);
    platform::writePrivateFile(target, *pdf);
  });
  co_await std::move(writing);
  state->check();
  co_return target;
}

Task<void> removeStep(StatePtr state) {
  auto locating = accountDirectory(state);
  const fs::path folder = co_await std::move(locating);
  state->check();
  // This takes the key along with the data. With both gone, accountKey makes a new key at the next
  // save. Exported PDFs lie under the documents folder and are not touched here.
  auto removing = platform::runOnWorker([folder] { fs::remove_all(folder); });
  co_await std::move(removing);
  state->check();
}

}  // namespace

fs::path diroApplicationSupportDirectory() { return platform::diroDataDirectory(); }

DiroApplicationStore::DiroApplicationStore(std::string uid, IsCurrent isCurrent) {
  auto state = std::make_shared<State>();
  // The hash has to be taken before the next line moves the uid away.
  state->ownerHash = platform::sha256Hex(std::string_view(uid));
  state->uid = std::move(uid);
  state->isCurrent = std::move(isCurrent);
  state_ = std::move(state);
}

void DiroApplicationStore::check() const { state_->check(); }
const std::string& DiroApplicationStore::ownerHash() const { return state_->ownerHash; }
fs::path DiroApplicationStore::accountFolder() const { return state_->folder(); }

Task<DiroApplicationBundle> DiroApplicationStore::load() const {
  return serialized(state_, [state = state_] { return [state] { return loadStep(state); }; });
}

Task<void> DiroApplicationStore::save(DiroApplicationBundle bundle) const {
  return serialized(state_, [state = state_, &bundle] {
    // The bundle as it would be read back: a profile or resume that could not be loaded again
    // is never stored.
    auto checked = std::make_shared<const DiroApplicationBundle>(
        DiroApplicationBundle::fromMap(platform::parseJson(bundle.toMap().dump())));
    return [state, checked] { return saveStep(state, checked); };
  });
}

Task<fs::path> DiroApplicationStore::exportPdf(Bytes pdf) const {
  return serialized(state_, [state = state_, &pdf] {
    if (!diroAcceptableResumePdf(pdf)) throw FormatError("Invalid resume.");
    // The bytes are moved only once the check has passed. The shared pointer lets the queued
    // action, the step and the worker hold the same PDF without copying it.
    auto bytes = std::make_shared<const Bytes>(std::move(pdf));
    return [state, bytes] { return exportStep(state, bytes); };
  });
}

Task<void> DiroApplicationStore::remove() const {
  return serialized(state_, [state = state_] { return [state] { return removeStep(state); }; });
}

}  // namespace diro::jobs
