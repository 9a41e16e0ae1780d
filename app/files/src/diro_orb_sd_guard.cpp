#include <diro/files/orb_sd_guard.h>

#include <diro/files/time_limit.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/worker.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace diro::files {
namespace {

constexpr platform::Milliseconds kSystemWaitLimit{5000};
constexpr std::size_t kMountTableLimit = 16u * 1024u * 1024u;

[[noreturn]] void unavailable() { throw StateError(kDiroSdUnavailable); }

bool within(std::string_view path, std::string_view root) {
  return path == root || (path.size() > root.size() && path.substr(0, root.size()) == root &&
                          path[root.size()] == '/');
}

std::vector<std::string_view> splitOnSpaces(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t space = line.find(' ', start);
    if (space == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, space - start));
    start = space + 1;
  }
}

// Undoes the mount table's escapes of space, tab, line feed and backslash; nothing else.
std::string decodeField(std::string_view field) {
  std::string decoded;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      std::string_view code = field.substr(i + 1, 3);
      char replacement = 0;
      if (code == "040") replacement = ' ';
      if (code == "011") replacement = '\t';
      if (code == "012") replacement = '\n';
      if (code == "134") replacement = '\\';
      if (replacement != 0) {
        decoded.push_back(replacement);
        i += 3;
        continue;
      }
    }
    decoded.push_back(field[i]);
  }
  return decoded;
}

platform::Clock& clockOf(const DiroOrbSdGuard::Dependencies& dependencies) {
  return dependencies.clock ? *dependencies.clock : platform::systemClock();
}

DiroOrbSdGuard::Dependencies withDefaults(DiroOrbSdGuard::Dependencies dependencies) {
  if (!dependencies.findMounts) dependencies.findMounts = [] { return discoverDiroRemovableMounts(); };
  if (!dependencies.readMountInfo) {
    dependencies.readMountInfo = []() -> platform::Task<std::string> {
      auto read = platform::runOnWorker(
          [] { return readDiroBoundedFile("/proc/self/mountinfo", kMountTableLimit); });
      std::optional<std::string> table = co_await std::move(read);
      if (!table) unavailable();
      co_return std::move(*table);
    };
  }
  return dependencies;
}

platform::Task<std::vector<std::string>> findMounts(const DiroOrbSdGuard::Dependencies& dependencies) {
  auto bounded = withTimeLimit(dependencies.findMounts(), clockOf(dependencies), kSystemWaitLimit,
                               "The removable mounts were not listed in time.");
  co_return co_await std::move(bounded);
}

platform::Task<std::string> readMountInfo(const DiroOrbSdGuard::Dependencies& dependencies) {
  auto bounded = withTimeLimit(dependencies.readMountInfo(), clockOf(dependencies),
                               kSystemWaitLimit, "The mount table was not read in time.");
  co_return co_await std::move(bounded);
}

// The path with its links resolved and normalised; nothing when the file system refuses.
platform::Task<std::optional<std::string>> resolvedPath(std::string path, platform::Clock& clock) {
  platform::Task<std::optional<std::string>> resolve =
      platform::runOnWorker([path]() -> std::optional<std::string> {
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) return std::nullopt;
        std::string resolved(real);
        std::free(real);
        return resolved;
      });
  auto bounded = withTimeLimit(std::move(resolve), clock, kSystemWaitLimit,
                               "The folder's links were not resolved in time.");
  std::optional<std::string> resolved = co_await std::move(bounded);
  if (!resolved) co_return std::nullopt;
  co_return DiroOrbSdGuard::normalizedPath(*resolved);
}

}  // namespace

std::string DiroOrbSdGuard::normalizedPath(std::string_view path) {
  if (path.empty() || path.front() != '/') unavailable();
  std::string normal;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view segment = path.substr(start, slash - start);
    if (segment == "." || segment == "..") unavailable();
    if (!segment.empty()) {
      normal += '/';
      normal += segment;
    }
    start = slash + 1;
  }
  if (normal.empty()) unavailable();
  return normal;
}

std::string DiroOrbSdGuard::mountIdentity(std::string_view mountInfo, std::string_view mountPoint) {
  std::optional<std::string> identity;
  int matches = 0;
  std::size_t start = 0;
  while (start <= mountInfo.size()) {
    std::size_t end = mountInfo.find('\n', start);
    if (end == std::string_view::npos) end = mountInfo.size();
    std::string_view line = mountInfo.substr(start, end - start);
    start = end + 1;
    std::vector<std::string_view> fields = splitOnSpaces(line);
    std::size_t separator = 0;
    while (separator < fields.size() && fields[separator] != "-") ++separator;
    if (fields.size() < 10 || separator == fields.size() || separator < 6 ||
        fields.size() - separator - 1 < 3) {
      continue;
    }
    if (decodeField(fields[4]) != mountPoint) continue;
    platform::Json array = platform::Json::array({std::string(fields[0]), std::string(fields[2]),
                                                  decodeField(fields[3]), decodeField(fields[4]),
                                                  std::string(fields[separator + 1]),
                                                  decodeField(fields[separator + 2])});
    // Mount tables are bytes; a field that is not UTF-8 is kept byte for byte in the identity.
    identity = array.dump(-1, ' ', false, platform::Json::error_handler_t::replace);
    ++matches;
  }
  if (matches != 1) unavailable();
  return *identity;
}

DiroOrbSdGuard::DiroOrbSdGuard(Key, std::string mount, std::optional<std::string> canonical,
                               std::string identity, Dependencies dependencies)
    : mount_(std::move(mount)),
      canonical_(std::move(canonical)),
      identity_(std::move(identity)),
      dependencies_(withDefaults(std::move(dependencies))) {}

platform::Task<std::shared_ptr<DiroOrbSdGuard>> DiroOrbSdGuard::capture(std::string path,
                                                                        Dependencies dependencies) {
  dependencies = withDefaults(std::move(dependencies));
  platform::Clock& clock = clockOf(dependencies);
  std::string normal = normalizedPath(path);
  std::vector<std::string> mounts = co_await findMounts(dependencies);
  std::optional<std::string> resolved = co_await resolvedPath(normal, clock);
  std::string target = resolved.value_or(normal);

  struct Candidate {
    std::string mount;
    std::optional<std::string> resolved;
    std::size_t depth;
  };
  std::optional<Candidate> best;
  for (const std::string& listed : mounts) {
    std::string mount = normalizedPath(listed);
    std::optional<std::string> resolvedMount = co_await resolvedPath(mount, clock);
    std::optional<std::size_t> depth;
    if (resolvedMount && within(target, *resolvedMount)) {
      depth = resolvedMount->size();
    } else if (within(normal, mount)) {
      depth = mount.size();
    }
    if (depth && (!best || *depth > best->depth)) best = Candidate{mount, resolvedMount, *depth};
  }
  if (!best) unavailable();

  std::string table = co_await readMountInfo(dependencies);
  std::string identity = mountIdentity(table, best->mount);
  auto guard = std::make_shared<DiroOrbSdGuard>(Key(), best->mount, best->resolved, std::move(identity),
                                                std::move(dependencies));
  co_await guard->validate();
  co_return guard;
}

platform::Task<void> DiroOrbSdGuard::validate() {
  if (poisoned_) unavailable();
  // The guard stays alive for the whole check, even when its holder lets go meanwhile.
  std::shared_ptr<DiroOrbSdGuard> self = shared_from_this();
  try {
    co_await check();
  } catch (...) {
    poisoned_ = true;
    unavailable();
  }
}

DiroStorageCheck DiroOrbSdGuard::validator() {
  return [self = shared_from_this()] { return self->validate(); };
}

platform::Task<void> DiroOrbSdGuard::check() {
  std::vector<std::string> mounts = co_await findMounts(dependencies_);
  bool listed = false;
  for (const std::string& mount : mounts) {
    if (normalizedPath(mount) == mount_) listed = true;
  }
  if (!listed) unavailable();
  if (canonical_) {
    std::optional<std::string> resolved = co_await resolvedPath(mount_, clockOf(dependencies_));
    if (resolved != canonical_) unavailable();
  }
  std::string table = co_await readMountInfo(dependencies_);
  if (mountIdentity(table, mount_) != identity_) unavailable();
}

}  // namespace diro::files
