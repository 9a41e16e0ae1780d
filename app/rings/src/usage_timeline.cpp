/*
 * Turns clicks into intervals of use, adds up today's and keeps them in a private JSON file. A
 * click opens a run or extends it to kWindow after that click; tick() closes a run whose window
 * has passed and drops intervals older than kKept. openStart_ and activeUntil_ describe the open
 * run and are cleared together, while closed_ holds finished runs in no guaranteed order. Totals
 * and saving go through intervals(), which sorts and merges them.
 */
#include <diro/rings/usage_timeline.h>

#include <diro/platform/private_files.h>
#include <diro/platform/unique_fd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace diro::rings {
namespace {

using platform::UtcTime;

constexpr std::uintmax_t kMaxFileBytes = 4u * 1024u * 1024u;

void writeAll(int fd, std::string_view text, const std::filesystem::path& path) {
  // write() may take only part of the text, so the rest is offered again.
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw StateError("The usage file could not be written: " + path.string());
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

platform::OrderedJson DiroUsageInterval::toJson(const platform::DiroLocalTimeZone& zone) const {
  platform::OrderedJson object = platform::OrderedJson::object();
  object["start"] = zone.format(start);
  object["end"] = zone.format(end);
  return object;
}

DiroUsageTimeline::DiroUsageTimeline(platform::Clock& clock, platform::DiroLocalTimeZone zone)
    : clock_(&clock), zone_(std::move(zone)) {}

UtcTime DiroUsageTimeline::now() const {
  return std::chrono::time_point_cast<std::chrono::microseconds>(clock_->now());
}

void DiroUsageTimeline::click() {
  // Must come first: it ends a run whose window has passed, so that this click opens a new one
  // instead of bridging the gap.
  tick();
  const UtcTime at = now();
  if (!openStart_) openStart_ = at;
  activeUntil_ = at + kWindow;
}

void DiroUsageTimeline::tick() {
  const UtcTime at = now();
  // Closed at the end of its window, not at `at`, so a late tick does not lengthen the run.
  if (activeUntil_ && at >= *activeUntil_) close(*activeUntil_);
  const UtcTime oldest = at - kKept;
  std::erase_if(closed_, [&](const DiroUsageInterval& interval) { return interval.end < oldest; });
}

// `at` is a copy, which matters because tick() passes *activeUntil_ and that is reset here. A run
// without positive length, as after the clock was set back, is dropped.
void DiroUsageTimeline::close(UtcTime at) {
  if (openStart_ && at > *openStart_) closed_.push_back({*openStart_, at});
  openStart_.reset();
  activeUntil_.reset();
}

void DiroUsageTimeline::stop() {
  tick();
  if (openStart_) close(now());
}

bool DiroUsageTimeline::isActive() const { return activeUntil_ && now() < *activeUntil_; }

std::vector<DiroUsageInterval> DiroUsageTimeline::intervals() const {
  std::vector<DiroUsageInterval> all = closed_;
  // The open run counts only up to now, not to the end of its window.
  if (openStart_ && activeUntil_) all.push_back({*openStart_, std::min(now(), *activeUntil_)});
  std::stable_sort(all.begin(), all.end(),
                   [](const DiroUsageInterval& a, const DiroUsageInterval& b) { return a.start < b.start; });
  std::vector<DiroUsageInterval> merged;
  for (const DiroUsageInterval& interval : all) {
    if (!(interval.start < interval.end)) continue;
    // Touching intervals join as well: 1-3, 2-5 and 5-6 become 1-6.
    if (!merged.empty() && merged.back().end >= interval.start) {
      merged.back().end = std::max(merged.back().end, interval.end);
    } else {
      merged.push_back(interval);
    }
  }
  return merged;
}

std::int64_t DiroUsageTimeline::todayMilliseconds() const {
  const UtcTime midnight = zone_.midnightOf(now());
  std::int64_t total = 0;
  for (const DiroUsageInterval& interval : intervals()) {
    // Use from 23:50 to 00:10 adds only the 10 minutes after midnight.
    const UtcTime start = std::max(interval.start, midnight);
    if (interval.end > start) {
      total += std::chrono::duration_cast<std::chrono::milliseconds>(interval.end - start).count();
    }
  }
  return total;
}

platform::Task<void> DiroUsageTimeline::save(std::filesystem::path file) const {
  platform::OrderedJson pieces = platform::OrderedJson::array();
  for (const DiroUsageInterval& interval : intervals()) {
    UtcTime start = interval.start;
    // Cuts at local midnights, so 23:50 to 00:10 is stored as two pieces; they touch, and
    // intervals() joins them again after a restore.
    while (start < interval.end) {
      const UtcTime end = std::min(interval.end, zone_.nextMidnightAfter(start));
      pieces.push_back(DiroUsageInterval{start, end}.toJson(zone_));
      start = end;
    }
  }
  const std::string text = pieces.dump();
  platform::ensurePrivateDirectory(file.parent_path());
  // Written beside the target, flushed and then renamed over it, so a failure before the rename
  // leaves the previous file as it was.
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    platform::UniqueFd fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) throw StateError("The usage file could not be written: " + temporary.string());
    try {
      // The mode given to open() applies only to a new file; a leftover temporary would keep its
      // old one.
      if (::fchmod(fd.get(), 0600) != 0) throw StateError("The usage file could not be made private.");
      writeAll(fd.get(), text, temporary);
      if (::fsync(fd.get()) != 0) throw StateError("The usage file could not be flushed.");
    } catch (...) {
      ::unlink(temporary.c_str());
      throw;
    }
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    throw StateError("The usage file could not be replaced: " + file.string());
  }
  co_return;
}

// Gives up silently on a missing, oversized or unreadable file. Entries are gathered in `accepted`
// first, so an exception partway leaves closed_ unchanged.
platform::Task<void> DiroUsageTimeline::restore(std::filesystem::path file) {
  const UtcTime at = now();
  std::vector<DiroUsageInterval> accepted;
  try {
    platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) co_return;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes) {
      co_return;
    }
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
      ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      // 0 means the file has become shorter since fstat().
      if (n <= 0) co_return;
      got += static_cast<std::size_t>(n);
    }
    platform::Json entries = platform::parseJsonOrDiscarded(text);
    if (!entries.is_array() || entries.size() > kMaxRestoredEntries) co_return;
    for (const platform::Json& entry : entries) {
      if (!entry.is_object()) continue;
      auto textOf = [&](const char* key) {
        auto found = entry.find(key);
        if (found == entry.end() || found->is_null()) return std::string();
        return found->is_string() ? found->get<std::string>() : found->dump();
      };
      std::optional<UtcTime> start = zone_.parse(textOf("start"));
      std::optional<UtcTime> end = zone_.parse(textOf("end"));
      // Skips intervals that are empty or reversed, end in the future, last too long or ended
      // before the kept period.
      if (!start || !end || !(*start < *end) || *end > at || *end - *start > kLongestRestored ||
          !(*end > at - kKept)) {
        continue;
      }
      accepted.push_back({*start, *end});
    }
  } catch (...) {
    co_return;
  }
  // These may overlap runs recorded since the start; intervals() merges them.
  closed_.insert(closed_.begin(), accepted.begin(), accepted.end());
}

}  // namespace diro::rings
