#include <diro/paint/ostrel_paint_store.h>
#include <diro/platform/text_helpers.h>

#include <diro/files/user_directories.h>
#include <diro/paint/paint_png.h>
#include <diro/platform/errors.h>
#include <diro/platform/worker.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace diro::paint {
namespace {

constexpr const char* kKeyPrefix = "diro.ostrel.paint.";

void requireSlot(const std::string& slot) {
  const auto& slots = diroPaintSlots();
  if (slot != kDiroPaintAutosaveSlot && std::find(slots.begin(), slots.end(), slot) == slots.end()) {
    throw ArgumentError("Unknown paint slot");
  }
}

platform::Task<std::string> defaultDocumentsDirectory() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw StateError("The documents folder could not be found.");
  std::string documents = co_await files::loadDiroDocuments(home);
  co_return documents;
}

[[noreturn]] void fileFailure(const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// `bytes` into `partial`, on disk before it is renamed to `target`: the finished name never
// holds a file half written.
void writeInPlace(const std::string& bytes, const std::filesystem::path& partial, const std::filesystem::path& target) {
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fileFailure("Could not create", partial);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      const int saved = errno;
      ::close(fd);
      errno = saved;
      fileFailure("Could not write", partial);
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (::fsync(fd) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    fileFailure("Could not flush", partial);
  }
  if (::close(fd) != 0) fileFailure("Could not close", partial);
  if (::rename(partial.c_str(), target.c_str()) != 0) fileFailure("Could not rename", partial);
}

}  // namespace

const std::array<std::string, 10>& diroPaintSlots() {
  static const std::array<std::string, 10> slots = [] {
    std::array<std::string, 10> names;
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = "orvonix_os_paint_slot_" + std::to_string(i + 1);
    return names;
  }();
  return slots;
}

DiroOstrelPaintStore::DiroOstrelPaintStore(std::string scope, DiroOstrelPaintStoreDependencies dependencies)
    : scope_(std::move(scope)), dependencies_(std::move(dependencies)) {}

std::string DiroOstrelPaintStore::key(const std::string& slot) const {
  return kKeyPrefix + platform::diroUriComponent(scope_) + "." + slot;
}

// Each of these works on a copy of the store in its frame, taken before its first wait: the
// page that owns the store may close while a painting is encoded, a folder is located or the
// preference store is obtained, and the work still ends without touching the store that went.

platform::Task<bool> DiroOstrelPaintStore::save(std::string slot, DiroPaintDocument document) {
  const DiroOstrelPaintStore self = *this;
  requireSlot(slot);
  // Nothing bounds a painting's strokes, so its text is made and read off the main loop.
  platform::Task<std::string> encoding =
      platform::runOnWorker([document = std::move(document)] { return encodePaintDocument(document); });
  std::string text = co_await std::move(encoding);
  platform::Task<platform::PreferenceStore*> obtaining = obtainPreferences(self.dependencies_.preferences);
  platform::PreferenceStore* preferences = co_await std::move(obtaining);
  platform::PreferenceWrite writing = preferences->setString(self.key(slot), std::move(text));
  const bool written = co_await writing;
  co_return written;
}

platform::Task<std::optional<DiroPaintDocument>> DiroOstrelPaintStore::load(std::string slot) {
  const DiroOstrelPaintStore self = *this;
  requireSlot(slot);
  platform::Task<platform::PreferenceStore*> obtaining = obtainPreferences(self.dependencies_.preferences);
  platform::PreferenceStore* preferences = co_await std::move(obtaining);
  std::optional<std::string> stored = preferences->getString(self.key(slot));
  if (!stored) co_return std::nullopt;
  platform::Task<DiroPaintDocument> decoding =
      platform::runOnWorker([text = std::move(*stored)] { return decodePaintDocument(text); });
  co_return co_await std::move(decoding);
}

platform::Task<bool> DiroOstrelPaintStore::exportPng(DiroPaintDocument document) {
  const DiroOstrelPaintStore self = *this;
  platform::Task<std::string> locating =
      self.dependencies_.documentsDirectory ? self.dependencies_.documentsDirectory() : defaultDocumentsDirectory();
  const std::filesystem::path folder = std::filesystem::path(co_await std::move(locating)) / kDiroPaintExportFolder;
  std::filesystem::create_directories(folder);
  platform::Clock& clock = self.dependencies_.clock ? *self.dependencies_.clock : platform::systemClock();
  std::int64_t stamp =
      std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch()).count();
  platform::Task<std::string> rendering = diroOstrelPaintPng(std::move(document));
  std::string bytes = co_await std::move(rendering);
  // Two exports in one microsecond (or a clock that stands still) must not replace each other.
  auto target = [&] { return folder / ("ostrel-" + std::to_string(stamp) + ".png"); };
  while (std::filesystem::exists(target())) ++stamp;
  std::filesystem::path finished = target();
  std::filesystem::path partial = finished;
  partial += ".partial";
  platform::Task<void> writing =
      platform::runOnWorker([bytes = std::move(bytes), partial, finished] { writeInPlace(bytes, partial, finished); });
  co_await std::move(writing);
  co_return true;
}

}  // namespace diro::paint
