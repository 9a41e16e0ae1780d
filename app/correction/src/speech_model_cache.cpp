#include <diro/correction/speech_model_cache.h>

#include <diro/platform/cancellation.h>
#include <diro/platform/errors.h>
#include <diro/platform/paths.h>
#include <diro/platform/unique_fd.h>
#include <diro/platform/worker.h>

#include "speech_shared_future.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <map>
#include <optional>
#include <system_error>

namespace diro::correction {
namespace {

namespace fs = std::filesystem;
using platform::Task;

constexpr const char* kDownloadFailed = "Speech model download failed";

// Preparations under way in this process, by model directory.
struct ModelLoad {
  std::shared_ptr<int> token;
  detail::SpeechSharedFuture<fs::path> future;
};
std::map<fs::path, ModelLoad>& modelLoads() {
  static std::map<fs::path, ModelLoad> loads;
  return loads;
}

bool validModelName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

[[noreturn]] void throwErrno(const char* what, const fs::path& path) {
  throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// The exclusive lock on the model's lock file, held until this object goes. The wait for it
// runs on a worker, so the main loop keeps running while another process prepares the model.
class ModelLock {
 public:
  static Task<ModelLock> take(const fs::path& file) {
    auto fd = std::make_shared<platform::UniqueFd>(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (!fd->valid()) throwErrno("Cannot open the speech model lock", file);
    // The worker owns a share of the descriptor: should this wait be abandoned, the lock is
    // still released once it has been granted.
    auto wait = [fd, file] {
      while (::flock(fd->get(), LOCK_EX) != 0) {
        if (errno != EINTR) throwErrno("Cannot lock the speech model", file);
      }
    };
    co_await platform::runOnWorker(std::move(wait));
    co_return ModelLock(std::move(fd));
  }

 private:
  explicit ModelLock(std::shared_ptr<platform::UniqueFd> fd) : fd_(std::move(fd)) {}
  std::shared_ptr<platform::UniqueFd> fd_;  // closing it releases the lock
};

// Removes the work directory when the preparation leaves without keeping it.
class WorkDirectory {
 public:
  explicit WorkDirectory(const fs::path& root) {
    std::string pattern = (root / ".prepare-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throwErrno("Cannot create the speech model work directory", root);
    path_ = pattern;
  }
  ~WorkDirectory() {
    if (keep_) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  const fs::path& path() const { return path_; }
  // It holds the only copy of the previous model.
  void keep() { keep_ = true; }

 private:
  fs::path path_;
  bool keep_ = false;
};

std::string trimmedLower(std::string text) {
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Under identity encoding the stated length must be what arrived; under any other encoding the
// client counts decoded bytes, which differ from it.
void checkComplete(const platform::HttpHeaders& headers, std::uint64_t received) {
  const std::optional<std::string> encoding = headers.get("content-encoding");
  if (encoding && !trimmedLower(*encoding).empty() && trimmedLower(*encoding) != "identity") return;
  const std::optional<std::string> stated = headers.get("content-length");
  if (!stated) return;
  std::uint64_t length = 0;
  const std::string value = trimmedLower(*stated);
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  if (error != std::errc() || end != value.data() + value.size()) return;
  if (received != length) throw DiroSpeechModelError("Speech model download is incomplete");
}

// Streams the archive into `file`. A download that receives nothing for the idle time-out
// fails, so the next voice start can try again.
Task<void> download(const DiroSpeechModelCache::Setup& setup, const std::string& url, const fs::path& file) {
  std::shared_ptr<platform::HttpClient> client =
      setup.makeHttpClient ? setup.makeHttpClient() : std::make_shared<platform::HttpClient>();
  struct CloseClient {
    platform::HttpClient& client;
    ~CloseClient() { client.abortAll(); }
  } closeClient{*client};

  platform::CancellationSource cancel;
  auto idle = std::make_shared<bool>(false);
  platform::TimerHandle idleTimer;
  auto rearm = [&setup, &idleTimer, cancel, idle]() mutable {
    idleTimer = setup.clock->startTimer(setup.idleTimeout, [cancel, idle]() mutable {
      *idle = true;
      cancel.cancel();
    });
  };

  platform::HttpRequest request = platform::HttpRequest::get(url);
  // The transport's own bound (on the real clock) is the same idle bound.
  request.timeout = setup.idleTimeout;
  request.cancel = cancel.token();
  try {
    rearm();
    platform::HttpBodyStream body = co_await client->open(std::move(request));
    if (body.status() != 200) throw DiroSpeechModelError(kDownloadFailed);
    platform::UniqueFd out(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.valid()) throwErrno("Cannot create", file);
    std::uint64_t received = 0;
    for (;;) {
      rearm();
      std::optional<std::string> chunk = co_await body.readChunk();
      if (!chunk) break;
      received += chunk->size();
      const char* bytes = chunk->data();
      std::size_t left = chunk->size();
      while (left > 0) {
        const ssize_t written = ::write(out.get(), bytes, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throwErrno("Cannot write", file);
        bytes += written;
        left -= static_cast<std::size_t>(written);
      }
    }
    idleTimer.cancel();
    // The archive is read back at once and deleted afterwards: closing it is enough, and the
    // main loop is not held up syncing tens of megabytes to storage.
    if (::close(out.release()) != 0) throwErrno("Cannot write", file);
    checkComplete(body.headers(), received);
  } catch (const platform::OperationCancelled&) {
    if (*idle) throw DiroSpeechModelError(kDownloadFailed);
    throw;
  } catch (const platform::HttpError&) {
    if (*idle) throw DiroSpeechModelError(kDownloadFailed);
    throw;
  }
}

Task<fs::path> prepare(DiroSpeechModelCache::Setup setup, std::string modelName, std::string url, fs::path directory) {
  const ModelLock lock = co_await ModelLock::take(setup.root / ("." + modelName + ".lock"));
  // Another process may have prepared it while this one waited.
  if (DiroSpeechModelCache::isReady(directory)) co_return directory;

  WorkDirectory work(setup.root);
  const fs::path archive = work.path() / "model.zip";
  co_await download(setup, url, archive);
  auto extract = [archive, target = work.path() / "extracted", modelName, limits = setup.limits] {
    return DiroSpeechModelCache::extractArchive(archive, target, modelName, limits);
  };
  const fs::path extracted = co_await platform::runOnWorker(std::move(extract));
  if (DiroSpeechModelCache::isReady(directory)) co_return directory;

  const auto rename = setup.rename ? setup.rename : [](const fs::path& from, const fs::path& to) { fs::rename(from, to); };
  const fs::path previous = work.path() / "previous";
  std::error_code error;
  const fs::file_status status = fs::symlink_status(directory, error);
  bool backedUp = false;
  if (fs::is_directory(status)) {
    rename(directory, previous);
    backedUp = true;
  } else if (fs::exists(status)) {
    throw DiroSpeechModelError("Speech model cache path is unavailable");
  }
  try {
    rename(extracted, directory);
  } catch (...) {
    if (backedUp) {
      try {
        rename(previous, directory);
      } catch (...) {
        work.keep();  // it holds the only copy of the old model
      }
    }
    throw;
  }
  co_return directory;
}

}  // namespace

fs::path DiroSpeechModelCache::defaultRoot() { return platform::diroDataDirectory() / "dictavox"; }

Task<fs::path> DiroSpeechModelCache::ensure(Setup setup, std::string modelName, std::string archiveUrl) {
  if (!validModelName(modelName)) throw DiroSpeechModelError("Invalid speech model folder");
  if (setup.root.empty()) setup.root = defaultRoot();
  fs::create_directories(setup.root);
  const fs::path directory = setup.root / modelName;
  if (isReady(directory)) co_return directory;

  auto& loads = modelLoads();
  if (auto found = loads.find(directory); found != loads.end()) {
    detail::SpeechSharedFuture<fs::path> running = found->second.future;
    co_return co_await running.wait();
  }
  auto token = std::make_shared<int>();
  auto forget = [directory, token] {
    auto& loads = modelLoads();
    if (auto found = loads.find(directory); found != loads.end() && found->second.token == token) loads.erase(found);
  };
  auto run = [](Task<fs::path> work, std::function<void()> forget) -> Task<fs::path> {
    try {
      fs::path ready = co_await std::move(work);
      forget();
      co_return ready;
    } catch (...) {
      forget();
      throw;
    }
  };
  auto future = detail::SpeechSharedFuture<fs::path>::start(
      run(prepare(std::move(setup), std::move(modelName), std::move(archiveUrl), directory), forget));
  if (!future.done()) loads[directory] = ModelLoad{token, future};
  co_return co_await future.wait();
}

}  // namespace diro::correction
