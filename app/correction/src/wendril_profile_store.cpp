#include <diro/correction/wendril_profile_store.h>
#include <diro/correction/wendril_text.h>

#include <diro/platform/completer.h>
#include <diro/platform/crypto.h>
#include <diro/platform/unique_fd.h>
#include <diro/platform/worker.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace diro::correction {
namespace {

namespace fs = std::filesystem;
using platform::Task;

// The last operation queued for each file of the process (by absolute path): loads and saves
// of one file run in call order, so saves land in that order and a load reads what the saves
// before it wrote.
using PendingOperation = std::shared_ptr<platform::Completer<void>>;
std::map<std::string, PendingOperation>& pendingOperations() {
  static std::map<std::string, PendingOperation> operations;
  return operations;
}

std::string keyOf(const fs::path& file) {
  std::error_code error;
  const fs::path absolute = fs::absolute(file, error);
  return (error ? file : absolute).lexically_normal().string();
}

enum class ReadOutcome { content, absent, unreadable, tooLarge };

struct ReadFile {
  ReadOutcome outcome = ReadOutcome::absent;
  std::string bytes;
};

ReadFile readBounded(const fs::path& file) {
  platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return {errno == ENOENT ? ReadOutcome::absent : ReadOutcome::unreadable, {}};
  std::string bytes;
  constexpr std::size_t kAsked = DiroWendrilProfileStore::kMaxFileBytes + 1;
  bytes.resize(kAsked);
  std::size_t total = 0;
  while (total <= DiroWendrilProfileStore::kMaxFileBytes) {
    const ssize_t got = ::read(fd.get(), bytes.data() + total, kAsked - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {ReadOutcome::unreadable, {}};
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  if (total > DiroWendrilProfileStore::kMaxFileBytes) return {ReadOutcome::tooLarge, {}};
  bytes.resize(total);
  return {ReadOutcome::content, std::move(bytes)};
}

DiroWendrilProfile profileFrom(const std::string& bytes) {
  if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) return DiroWendrilProfile::empty();
  if (toUtf16(bytes).size() > DiroWendrilProfileStore::kMaxTextUnits) return DiroWendrilProfile::empty();
  const platform::Json json = platform::parseJsonOrDiscarded(bytes);
  if (json.is_discarded()) return DiroWendrilProfile::empty();
  return DiroWendrilProfile::fromJson(json);
}

// Creates the missing directories of `directory` owner-only; existing ones keep their mode.
void createMissingDirectories(const fs::path& directory) {
  fs::path built;
  for (const fs::path& part : directory) {
    built /= part;
    if (::mkdir(built.c_str(), 0700) == 0) {
      // mkdir's mode is narrowed by the umask only; set it exactly.
      if (::chmod(built.c_str(), 0700) != 0) throw std::runtime_error("Directory mode unavailable");
    } else if (errno != EEXIST) {
      throw std::runtime_error("Directory could not be created");
    }
  }
}

void writeAll(int fd, const std::string& content) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t step = ::write(fd, content.data() + written, content.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) throw std::runtime_error("Write failed");
    written += static_cast<std::size_t>(step);
  }
}

// Replaces `file` with `content` through "<file>.pending", owner-only from the first byte.
// A failure leaves the previous file and no temporary file behind; it is not reported.
void atomicWrite(const fs::path& file, const std::string& content, const std::function<int(int)>& makePrivate) {
  fs::path temporary = file;
  temporary += ".pending";
  try {
    createMissingDirectories(file.parent_path());
    ::unlink(temporary.c_str());
    platform::UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) throw std::runtime_error("Temporary file could not be created");
    if (makePrivate(fd.get()) != 0) throw std::runtime_error("Private file mode unavailable");
    writeAll(fd.get(), content);
    if (::fsync(fd.get()) != 0) throw std::runtime_error("Flush failed");
    if (::close(fd.release()) != 0) throw std::runtime_error("Close failed");
    if (::rename(temporary.c_str(), file.c_str()) != 0) throw std::runtime_error("Rename failed");
  } catch (const std::exception&) {
    ::unlink(temporary.c_str());
  }
}

Task<void> awaitOperation(PendingOperation operation) {
  if (operation) co_await *operation;
}

struct LoadedFile {
  ReadOutcome outcome = ReadOutcome::absent;
  DiroWendrilProfile profile = DiroWendrilProfile::empty();
};

LoadedFile loadFile(const fs::path& file) {
  ReadFile read = readBounded(file);
  if (read.outcome != ReadOutcome::content) return {read.outcome, DiroWendrilProfile::empty()};
  return {ReadOutcome::content, profileFrom(read.bytes)};
}

// Takes the next place in the file's queue: returns the operation to wait for (none when the
// file is idle) and the one that marks this operation's end.
std::pair<PendingOperation, PendingOperation> enqueue(const std::string& key) {
  auto& operations = pendingOperations();
  const auto pending = operations.find(key);
  PendingOperation previous = pending == operations.end() ? nullptr : pending->second;
  auto done = std::make_shared<platform::Completer<void>>();
  operations[key] = done;
  return {std::move(previous), std::move(done)};
}

void finish(const std::string& key, const PendingOperation& done) {
  auto& operations = pendingOperations();
  const auto entry = operations.find(key);
  if (entry != operations.end() && entry->second == done) operations.erase(entry);
  done->tryComplete();
}

// The worker jobs are named before they are awaited: a temporary closure inside a co_await
// expression is destroyed twice by the compiler this project builds with.
platform::detail::Detached readAfter(PendingOperation previous, PendingOperation done, std::string key, fs::path file,
                                     std::shared_ptr<bool> keepsUnreadable,
                                     std::shared_ptr<platform::Completer<DiroWendrilProfile>> result) {
  LoadedFile loaded;
  try {
    co_await awaitOperation(previous);
    auto job = [file] { return loadFile(file); };
    loaded = co_await platform::runOnWorker(std::move(job));
  } catch (...) {
    // A read that cannot even start reads as the empty profile.
  }
  *keepsUnreadable = loaded.outcome == ReadOutcome::unreadable;
  finish(key, done);
  result->tryComplete(std::move(loaded.profile));
}

platform::detail::Detached writeAfter(PendingOperation previous, PendingOperation done, std::string key, fs::path file,
                                      std::string json, std::string summary, std::function<int(int)> makePrivate,
                                      std::shared_ptr<const bool> keepsUnreadable) {
  try {
    co_await awaitOperation(previous);
    // Checked when the write's turn comes, so a load issued before it has had its say.
    if (!*keepsUnreadable) {
      auto job = [=] {
        atomicWrite(file, json, makePrivate);
        atomicWrite(file.parent_path() / DiroWendrilProfileStore::kSummaryFileName, summary, makePrivate);
      };
      co_await platform::runOnWorker(std::move(job));
    }
  } catch (...) {
    // A write that cannot even start is given up like one that fails.
  }
  finish(key, done);
}

Task<DiroWendrilProfile> awaitProfile(std::shared_ptr<platform::Completer<DiroWendrilProfile>> result) {
  co_return co_await *result;
}

}  // namespace

std::optional<fs::path> DiroWendrilProfileStore::defaultFile() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0' || !fs::path(home).is_absolute()) return std::nullopt;
  return fs::path(home) / ".local/share/diro" / kDefaultFileName;
}

fs::path DiroWendrilProfileStore::ownerFile(const fs::path& defaultFile, const std::string& ownerId) {
  return defaultFile.parent_path() / "wendril/profiles" / platform::sha256Hex(ownerId) / "profile-v1.json";
}

DiroWendrilProfileStore::DiroWendrilProfileStore(std::optional<fs::path> file, Dependencies dependencies)
    : file_(std::move(file)), dependencies_(std::move(dependencies)), state_(std::make_shared<State>()) {
  if (!dependencies_.makePrivate) dependencies_.makePrivate = [](int fd) { return ::fchmod(fd, 0600); };
}

Task<DiroWendrilProfile> DiroWendrilProfileStore::load() {
  auto result = std::make_shared<platform::Completer<DiroWendrilProfile>>();
  if (!file_) {
    result->complete(DiroWendrilProfile::empty());
    return awaitProfile(std::move(result));
  }
  const std::string key = keyOf(*file_);
  auto [previous, done] = enqueue(key);
  readAfter(std::move(previous), std::move(done), key, *file_,
            std::shared_ptr<bool>(state_, &state_->keepsUnreadableFile), result);
  return awaitProfile(std::move(result));
}

Task<void> DiroWendrilProfileStore::save(const DiroWendrilProfile& profile) {
  if (!file_) return awaitOperation(nullptr);
  const std::string key = keyOf(*file_);
  auto [previous, done] = enqueue(key);
  writeAfter(std::move(previous), done, key, *file_, profile.toJson().dump(), profile.toMarkdown(),
             dependencies_.makePrivate, std::shared_ptr<const bool>(state_, &state_->keepsUnreadableFile));
  return awaitOperation(std::move(done));
}

}  // namespace diro::correction
