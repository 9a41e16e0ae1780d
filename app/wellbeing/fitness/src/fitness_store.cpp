#include <diro/wellbeing/fitness_store.h>

#include <diro/platform/process.h>
#include <diro/platform/unique_fd.h>
#include <diro/platform/worker.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace diro::wellbeing {
namespace {

namespace fs = std::filesystem;

// A state file is a few hundred kilobytes at most; anything far larger is not one.
constexpr std::uintmax_t kLargestStateFile = 64u * 1024u * 1024u;

[[noreturn]] void failWithErrno(const char* what, const fs::path& path) {
  throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

fs::path temporaryFor(const fs::path& file) {
  fs::path temporary = file;
  temporary += ".tmp";
  return temporary;
}

// Writes the temporary file owner-only from its first byte (a leftover one is truncated and its
// mode narrowed) and flushes it to the disk.
void writeTemporary(const fs::path& temporary, const std::string& text) {
  platform::UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) failWithErrno("The Fitness state could not be written", temporary);
  if (::fchmod(fd.get(), 0600) != 0) failWithErrno("The Fitness state could not be made private", temporary);
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd.get(), data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      failWithErrno("The Fitness state could not be written", temporary);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::fsync(fd.get()) != 0) failWithErrno("The Fitness state could not be flushed", temporary);
  if (::close(fd.release()) != 0) failWithErrno("The Fitness state could not be written", temporary);
}

std::optional<std::string> readStateFile(const fs::path& file) {
  platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw FormatError("The Fitness state file cannot be opened.");
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uintmax_t>(info.st_size) > kLargestStateFile) {
    throw FormatError("The Fitness state file is not a state file.");
  }
  std::string content;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FormatError("The Fitness state file cannot be read.");
    if (got == 0) return content;
    content.append(buffer, static_cast<std::size_t>(got));
    if (content.size() > kLargestStateFile) throw FormatError("The Fitness state file is not a state file.");
  }
}

platform::Task<void> writeState(fs::path file, DiroFitnessStoreDependencies dependencies, DiroFitnessState state) {
  const std::string text = state.toJson().dump();
  const fs::path temporary = temporaryFor(file);
  // Named before they are awaited: g++ 12 destroys a lambda's captures twice inside co_await.
  auto prepared = platform::runOnWorker([file, temporary, text] {
    fs::create_directories(file.parent_path());
    writeTemporary(temporary, text);
  });
  co_await std::move(prepared);
  platform::ProcessOptions options;
  options.timeout = dependencies.chmodTimeout;
  std::vector<std::string> arguments = {"600", temporary.string()};
  const platform::ProcessResult chmod = co_await platform::runProcess(dependencies.chmod, arguments, options);
  // Its exit status says nothing the write depends on: the file was created owner-only.
  if (chmod.outcome == platform::ProcessOutcome::failedToStart) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw std::runtime_error("The Fitness state could not be protected: " + chmod.failure);
  }
  auto renamed = platform::runOnWorker([file, temporary] {
    if (::rename(temporary.c_str(), file.c_str()) != 0) failWithErrno("The Fitness state could not be put in place", file);
  });
  co_await std::move(renamed);
}

}  // namespace

fs::path DiroFitnessStoreSetup::defaultFile() {
  const char* home = std::getenv("HOME");
  const fs::path base = home && *home ? fs::path(home) : fs::current_path();
  return base / ".local/share/diro/fitness/state.json";
}

DiroFitnessStore::DiroFitnessStore(DiroFitnessStoreSetup setup) : setup_(std::move(setup)) {}

platform::Task<DiroFitnessState> DiroFitnessStore::load() {
  return platform::runOnWorker([file = setup_.file] {
    try {
      std::optional<std::string> text = readStateFile(file);
      if (!text) return DiroFitnessState();
      return DiroFitnessState::fromJson(platform::parseOrderedJson(*text, "The Fitness state"));
    } catch (const std::exception&) {
      // What went wrong inside the file is of no use to the user; that nothing was lost is.
      throw FormatError(DiroFitnessStore::kLoadFailure);
    }
  });
}

platform::Task<void> DiroFitnessStore::save(DiroFitnessState state) {
  // The step holds copies, never the store: a write queued before the store goes still lands.
  return chain_.run([file = setup_.file, dependencies = setup_.dependencies, state = std::move(state)] {
    return writeState(file, dependencies, state);
  });
}

}  // namespace diro::wellbeing
