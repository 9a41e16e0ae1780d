/*
 * Creates folders and merges or moves folders and loose files under one storage root, undoing its
 * steps when one fails. Each public call puts a job on a queue shared by all instances. A job
 * resolves the root, checks the folders, records what exists in the operation's ScanMap and builds
 * a Plan, which Operation::execute checks against the disk, carries out and, on failure, hands to
 * recover. Creating a folder needs no plan and goes straight to the primitives. resolveRoot must
 * come before directory, and bindFileSystem before fileSystem.
 */
#include <diro/files/orb_file_operations.h>

#include "orb_file_plan.h"

#include <diro/platform/serial_queue.h>
#include <diro/platform/worker.h>

#include <algorithm>
#include <set>
#include <unordered_set>

namespace diro::files {

using namespace orb_plan;
using platform::Task;

namespace {

const char* const kStorageUnchecked = "Storage could not be checked; no entries were moved.";
// Bounds the number of paths on one stat command line: 300 paths make runs of 128, 128 and 44.
constexpr std::size_t kDeviceQueryGroup = 128;

platform::SerialQueue& operationQueue() {
  // Created on first use and common to every DiroOrbFileOperations, so operations on different
  // roots also queue behind one another.
  static platform::SerialQueue queue;
  return queue;
}

std::string textOf(std::exception_ptr error) {
  // Rethrowing is the way to get at the type behind an exception_ptr; anything not derived from
  // std::exception gets the fixed sentence.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "An unknown failure stopped the operation.";
  }
}

std::string trimmedText(std::string_view text) {
  const char* blanks = " \t\n\r\f\v";
  std::size_t first = text.find_first_not_of(blanks);
  // Text of blanks only ends here; the length below relies on some other character existing. "  ab
  // " gives first 2, last 3 and so length 2.
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

bool allDigits(std::string_view text) {
  // all_of is true for an empty range, so empty text has to be refused separately.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One operation: its configuration, its resolved root and the primitives it bound. Lives on
// the operation's coroutine frames only.
class Operation {
 public:
  explicit Operation(std::shared_ptr<const DiroOrbFileOperations::Config> config)
      : config_(std::move(config)) {}

  // The guard is optional. It is awaited again before each change to the disk, and an exception
  // from it stops the operation or, within the change stage of execute, starts recovery.
  Task<void> runGuard() {
    if (config_->guard) co_await config_->guard();
  }

  // The storage root with every link resolved, after the guard.
  Task<void> resolveRoot() {
    co_await runGuard();
    // Both forms of the root are kept, because callers may pass paths in either. If /data links to
    // /mnt/d, the root /data/store is kept as configuredRoot_ and /mnt/d/store as root_.
    configuredRoot_ = normalize(config_->root);
    if (typeOf(configuredRoot_) != EntryType::folder) {
      fail("The storage root is unavailable or is a symbolic link.");
    }
    root_ = resolved(configuredRoot_);
  }

  const std::string& root() const { return root_; }

  // The folder in resolved form, checked to be a chain of real folders inside the root.
  std::string directory(std::string_view path) const {
    std::string folder = normalize(path);
    // Rewrites a path given under the configured root to the resolved one: with the roots
    // /data/store and /mnt/d/store, /data/store/a leaves the rest "/a" and becomes /mnt/d/store/a.
    // The check against root_ must follow this step.
    if (within(folder, configuredRoot_)) {
      std::string rest = folder == configuredRoot_
                             ? std::string()
                             : (configuredRoot_ == "/" ? folder : folder.substr(configuredRoot_.size()));
      folder = rest.empty() ? root_ : (root_ == "/" ? rest : root_ + rest);
    }
    if (!within(folder, root_)) fail("The folder is outside this storage root.");
    std::string prefix = root_;
    // Checks one level at a time from the root down: for root /r and folder /r/a/b it tests /r,
    // /r/a and /r/a/b, so the error names the exact level that is missing or a link.
    std::size_t at = root_ == "/" ? 0 : root_.size();
    while (true) {
      if (typeOf(prefix) != EntryType::folder) {
        fail("A folder is unavailable or is a symbolic link: " + prefix);
      }
      if (at >= folder.size()) break;
      std::size_t next = folder.find('/', at + 1);
      if (next == std::string::npos) next = folder.size();
      prefix = folder.substr(0, next);
      at = next;
    }
    // Compares the whole path once more, which catches a level replaced by a link after its own
    // test.
    if (resolved(folder) != folder) fail("The folder location changed or contains a symbolic link.");
    return folder;
  }

  static void absent(const std::string& path) {
    if (typeOf(path) != EntryType::missing) fail("The destination already exists: " + path);
  }

  void bindFileSystem() {
    try {
      fileSystem_ = config_->dependencies.bindFileSystem ? config_->dependencies.bindFileSystem()
                                                         : diroNativeExclusiveFileSystem();
      if (!fileSystem_) throw StateError("No primitives were bound.");
    } catch (const std::exception& failure) {
      fail(std::string("Safe filesystem primitives are unavailable: ") + failure.what());
    }
  }

  // Valid only after bindFileSystem; before that the pointer is null.
  DiroExclusiveFileSystem& fileSystem() { return *fileSystem_; }

  // Scans `path` into the operation's map on a worker thread.
  Task<void> scanTree(std::string path) {
    // The map travels into the worker and back, so it is not shared between threads. Until the
    // await ends, map_ is moved-from and must not be used. Earlier records travel along, so
    // successive scans add up in one map.
    auto scanned = platform::runOnWorker([map = std::move(map_), path]() mutable {
      scan(path, map);
      return std::move(map);
    });
    map_ = co_await std::move(scanned);
  }

  ScanMap& map() { return map_; }

  // Everything up to the first try only checks, so a refusal there leaves nothing to undo. From
  // the try on, each finished step is noted for recover.
  Task<DiroOrbFileChange> execute(Plan& plan) {
    bindFileSystem();
    co_await checkDevices(plan);
    for (const std::string& folder : plan.createFolders) {
      // The parent must already exist at this point, so a planned folder cannot lie inside another
      // planned one.
      directory(parentOf(folder));
      absent(folder);
    }
    for (const Move& move : plan.moves) {
      directory(parentOf(move.source));
      // The destination's parent may be a folder the plan has yet to create, so the nearest
      // existing ancestor is checked instead.
      directory(plan.existingAncestor(move.destination));
      absent(move.destination);
    }

    std::vector<std::string> created;
    std::vector<const Move*> moved;
    std::vector<std::string> removed;
    std::exception_ptr failure;
    try {
      for (const std::string& folder : plan.createFolders) {
        directory(parentOf(folder));
        co_await runGuard();
        fileSystem().makeFolder(folder);
        // Noted only after the call succeeded, so recovery never removes a folder this operation
        // did not make.
        created.push_back(folder);
      }
      for (const Move& move : plan.moves) {
        // Checked again although the first pass did so: the guard and earlier steps took time, and
        // the destination's own parent must exist by now.
        directory(parentOf(move.source));
        directory(parentOf(move.destination));
        if (typeOf(move.source) != move.type) {
          throw DiroOrbFileOperationException("A source entry changed during the move: " + move.source,
                                              true);
        }
        co_await runGuard();
        fileSystem().moveExclusive(move.source, move.destination);
        // These pointers refer into plan.moves, so the plan must stay alive and unchanged until
        // recovery is over; it lives in the awaiting caller's frame.
        moved.push_back(&move);
      }
      // Only empty folders can be removed, so the plan has to list inner folders before the ones
      // that hold them.
      for (const std::string& folder : plan.removeFolders) {
        directory(folder);
        co_await runGuard();
        fileSystem().removeEmptyFolder(folder);
        removed.push_back(folder);
      }
      // A guard that fails after the last change still rolls everything back.
      co_await runGuard();
    } catch (...) {
      // A co_await is not allowed inside a catch handler, so the exception is stored and recovery
      // runs after it.
      failure = std::current_exception();
    }
    if (!failure) co_return DiroOrbFileChange{plan.changes};
    // recover ends by throwing in every case; the return after it is not reached.
    co_await recover(plan, failure, created, moved, removed);
    co_return DiroOrbFileChange{};
  }

 private:
  // Puts back what the change stage did, last step first, and throws the outcome.
  Task<void> recover(const Plan& plan, std::exception_ptr failure,
                     const std::vector<std::string>& created, const std::vector<const Move*>& moved,
                     const std::vector<std::string>& removed) {
    DiroPathChanges remaining;
    std::vector<std::string> sentences;
    // Undoing runs strictly backwards: removed folders return first, outer before inner, because
    // entries may have to move back into them. New folders go last, once the moves out of them are
    // reversed.
    for (auto folder = removed.rbegin(); folder != removed.rend(); ++folder) {
      bool ok = true;
      try {
        directory(parentOf(*folder));
        co_await runGuard();
        fileSystem().makeFolder(*folder);
      } catch (...) {
        // A failed undo step is only noted, so the remaining steps are still tried.
        ok = false;
      }
      if (!ok) remaining.emplace_back(*folder, plan.changeOf(*folder));
    }
    for (auto move = moved.rbegin(); move != moved.rend(); ++move) {
      bool ok = true;
      try {
        directory(parentOf((*move)->source));
        directory(parentOf((*move)->destination));
        co_await runGuard();
        fileSystem().moveExclusive((*move)->destination, (*move)->source);
      } catch (...) {
        ok = false;
      }
      // The whole move still stands, so all its path changes are reported to the caller.
      if (!ok) remaining.insert(remaining.end(), (*move)->changes.begin(), (*move)->changes.end());
    }
    for (auto folder = created.rbegin(); folder != created.rend(); ++folder) {
      bool ok = true;
      try {
        directory(*folder);
        co_await runGuard();
        fileSystem().removeEmptyFolder(*folder);
      } catch (...) {
        ok = false;
      }
      // A leftover new folder changes no existing path, so it appears in the message but not in
      // `remaining`.
      if (!ok) sentences.push_back("The new folder could not be removed: " + *folder + ".");
    }
    std::string reason = textOf(failure);
    if (remaining.empty() && sentences.empty()) {
      throw DiroOrbFileOperationException(
          "The operation failed; all moved entries were restored. " + reason, true);
    }
    std::string message =
        "The operation failed and recovery is incomplete. Some entries may remain at their new "
        "locations. " +
        reason + " ";
    for (std::size_t i = 0; i < sentences.size(); ++i) {
      if (i > 0) message += " ";
      message += sentences[i];
    }
    // `remaining` lets the caller learn which old paths now live elsewhere, though the operation
    // as a whole failed.
    throw DiroOrbFileOperationException(message, false, std::move(remaining));
  }

  // Every pair of the plan must lie on one storage device, as the stat tool reports it.
  Task<void> checkDevices(const Plan& plan) {
    // A destination does not exist yet and has no device of its own, so its nearest existing
    // ancestor stands in for it.
    std::vector<std::pair<std::string, std::string>> pairs = plan.sameDevice;
    for (const Move& move : plan.moves) {
      pairs.emplace_back(move.source, plan.existingAncestor(move.destination));
    }
    if (pairs.empty()) co_return;
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    for (const auto& [first, second] : pairs) {
      for (const std::string* path : {&first, &second}) {
        // Each path is asked for once, however many pairs share it; the vector keeps a fixed order
        // for matching the output lines.
        if (seen.insert(*path).second) paths.push_back(*path);
      }
    }
    const platform::ToolResolver& tools =
        config_->dependencies.tools ? *config_->dependencies.tools : platform::ToolResolver::shared();
    std::filesystem::path stat = tools.require("stat");
    std::unordered_map<std::string, std::string> devices;
    for (std::size_t start = 0; start < paths.size(); start += kDeviceQueryGroup) {
      std::vector<std::string> group(paths.begin() + start,
                                     paths.begin() + std::min(paths.size(), start + kDeviceQueryGroup));
      // "%d" prints the device number in decimal, one line per path in argument order, which is
      // what allows matching by index below.
      std::vector<std::string> arguments{"-c", "%d"};
      arguments.insert(arguments.end(), group.begin(), group.end());
      platform::ProcessOptions options;
      options.timeout = config_->dependencies.deviceQueryLimit;
      options.clock = config_->dependencies.clock;
      options.outputLimit = 64 * 1024;
      platform::ProcessResult result = co_await platform::runProcess(stat, arguments, options);
      if (result.outcome == platform::ProcessOutcome::failedToStart) {
        throw std::runtime_error("The storage check could not be started: " + result.failure);
      }
      if (!result.ok()) fail(kStorageUnchecked);
      // Without this trim the final newline would add an empty line: "2049\n2049\n" must give two
      // lines for two paths, not three.
      std::string output = trimmedText(result.stdoutText);
      std::vector<std::string> lines;
      std::size_t lineStart = 0;
      while (lineStart <= output.size()) {
        std::size_t end = output.find('\n', lineStart);
        if (end == std::string::npos) end = output.size();
        lines.push_back(trimmedText(std::string_view(output).substr(lineStart, end - lineStart)));
        lineStart = end + 1;
      }
      // With a line missing or extra, numbers would be assigned to the wrong paths, so the whole
      // check is refused.
      if (lines.size() != group.size()) fail(kStorageUnchecked);
      for (std::size_t i = 0; i < group.size(); ++i) {
        if (!allDigits(lines[i])) fail(kStorageUnchecked);
        devices[group[i]] = lines[i];
      }
    }
    for (const auto& [first, second] : pairs) {
      // at() finds every key, since both paths of each pair were queried above.
      if (devices.at(first) != devices.at(second)) {
        fail("Moving between storage devices is not supported; no entries were moved.");
      }
    }
  }

  // Shared ownership keeps the configuration alive for a running operation even if the
  // DiroOrbFileOperations that queued it is gone.
  std::shared_ptr<const DiroOrbFileOperations::Config> config_;
  std::string configuredRoot_;
  std::string root_;
  ScanMap map_;
  std::shared_ptr<DiroExclusiveFileSystem> fileSystem_;
};

// The loose files of a call, each in resolved form, recorded in the operation's map.
std::vector<std::string> recordLooseFiles(Operation& operation, const std::vector<std::string>& files,
                                          const std::string& target, bool refuseTarget,
                                          const std::string& notOrdinary) {
  // A file given twice is moved once, and the moves follow UTF-16 order of the paths, not the
  // order given.
  std::set<std::string, decltype(&diroUtf16Less)> distinct(&diroUtf16Less);
  for (const std::string& given : files) {
    std::string path = normalize(given);
    // Only the parent is resolved and the last name is kept as it is, so a link given as a file is
    // seen as a link and refused below.
    std::string parent = operation.directory(parentOf(path));
    std::string file = join(parent, nameOf(path));
    // Merging refuses files that already lie in the target. Initiating allows them, because they
    // go into a new subfolder of it.
    if (refuseTarget && parent == target) fail("These files are already in the target folder.");
    if (typeOf(file) != EntryType::file) fail(notOrdinary + file);
    distinct.insert(file);
    record(file, EntryType::file, operation.map());
  }
  return std::vector<std::string>(distinct.begin(), distinct.end());
}

Task<std::string> createFolderNow(std::shared_ptr<const DiroOrbFileOperations::Config> config,
                                  std::string parent, std::string name) {
  validateName(name);
  Operation operation(config);
  co_await operation.resolveRoot();
  std::string folder = operation.directory(parent);
  std::string path = join(folder, name);
  Operation::absent(path);
  operation.bindFileSystem();
  // Checked a second time just before the change, so a parent that vanished or became a link in
  // the meantime is refused.
  operation.directory(parent);
  co_await operation.runGuard();
  operation.fileSystem().makeFolder(path);
  co_return path;
}

struct FolderPair {
  std::string from;
  std::string to;
};

// Resolves two folders that must be separate (neither inside the other, the source not the
// root) and scans both into the operation's map.
Task<FolderPair> separateFolders(Operation& operation, const std::string& source,
                                 const std::string& target, const char* nested) {
  co_await operation.resolveRoot();
  FolderPair folders{operation.directory(source), operation.directory(target)};
  // Tested before the nesting rule: the root contains every target, so the root as source would
  // otherwise get the less fitting `nested` message.
  if (folders.from == operation.root()) fail("The storage root cannot be moved.");
  if (within(folders.from, folders.to) || within(folders.to, folders.from)) fail(nested);
  co_await operation.scanTree(folders.from);
  co_await operation.scanTree(folders.to);
  co_return folders;
}

// Resolves the receiving folder, checks the list of loose files and scans the folder.
Task<std::string> looseFilesTarget(Operation& operation, const std::vector<std::string>& files,
                                   const std::string& target, const char* empty) {
  co_await operation.resolveRoot();
  std::string folder = operation.directory(target);
  if (files.empty()) fail(empty);
  // The list is refused by its length before the target is scanned, which spares a long scan.
  if (files.size() > kDiroOrbEntryLimit) fail("Too many entries to move safely.");
  co_await operation.scanTree(folder);
  co_return folder;
}

Task<DiroOrbFileChange> mergeFoldersNow(std::shared_ptr<const DiroOrbFileOperations::Config> config,
                                        std::string source, std::string target) {
  Operation operation(config);
  FolderPair folders = co_await separateFolders(
      operation, source, target,
      "Choose separate folders; a folder cannot merge with its ancestor or descendant.");
  Plan plan(operation.map());
  // Names the two folders themselves, so their devices are compared even when the plan ends up
  // with no moves.
  plan.sameDevice.emplace_back(folders.from, folders.to);
  plan.planMerge(folders.from, folders.to);
  co_return co_await operation.execute(plan);
}

Task<DiroOrbFileChange> moveIntoNow(std::shared_ptr<const DiroOrbFileOperations::Config> config,
                                    std::string source, std::string target) {
  Operation operation(config);
  FolderPair folders = co_await separateFolders(
      operation, source, target,
      "Choose separate folders; a folder cannot be initiated into its ancestor or descendant.");
  Plan plan(operation.map());
  // The flag is true wherever a folder needs a destination and false for a file.
  std::string destination = plan.available(join(folders.to, nameOf(folders.from)), true);
  plan.sameDevice.emplace_back(folders.from, folders.to);
  plan.planMove(folders.from, destination);
  co_return co_await operation.execute(plan);
}

Task<DiroOrbFileChange> mergeLooseFilesNow(std::shared_ptr<const DiroOrbFileOperations::Config> config,
                                           std::vector<std::string> files, std::string target) {
  Operation operation(config);
  std::string to = co_await looseFilesTarget(operation, files, target, "There are no loose files to move.");
  std::vector<std::string> loose =
      recordLooseFiles(operation, files, to, true, "Only ordinary loose files can be moved: ");
  Plan plan(operation.map());
  for (const std::string& file : loose) {
    // Each destination is asked for after the previous file was planned, since files from
    // different folders can share a name, such as /r/a/x.txt and /r/b/x.txt.
    plan.planMove(file, plan.available(join(to, nameOf(file)), false));
  }
  co_return co_await operation.execute(plan);
}

Task<DiroOrbFileChange> initiateLooseFilesNow(
    std::shared_ptr<const DiroOrbFileOperations::Config> config, std::vector<std::string> files,
    std::string folder) {
  Operation operation(config);
  std::string container =
      co_await looseFilesTarget(operation, files, folder, "There are no loose files to initiate.");
  std::vector<std::string> loose = recordLooseFiles(operation, files, container, false,
                                                    "Only ordinary loose files can be initiated: ");
  Plan plan(operation.map());
  std::string subfolder = plan.available(join(container, "Miscellaneous"), true);
  plan.createFolders.push_back(subfolder);
  // The subfolder is not on disk yet, so no scan could have found it; it is recorded by hand
  // before destinations inside it are chosen.
  record(subfolder, EntryType::folder, operation.map());
  for (const std::string& file : loose) {
    plan.planMove(file, plan.available(join(subfolder, nameOf(file)), false));
  }
  co_return co_await operation.execute(plan);
}

Task<DiroOrbFileChange> moveToParentNow(std::shared_ptr<const DiroOrbFileOperations::Config> config,
                                        std::string folder) {
  Operation operation(config);
  co_await operation.resolveRoot();
  std::string from = operation.directory(folder);
  if (from == operation.root()) fail("The storage root cannot be moved.");
  // The move goes to the grandparent, which must not lie above the root: with root /r, the folder
  // /r/a/b moves to /r, while /r/a is refused.
  if (parentOf(from) == operation.root()) fail("This folder is already at the storage root.");
  std::string container = operation.directory(parentOf(parentOf(from)));
  co_await operation.scanTree(from);
  // Only the direct entries of the container are recorded, because the moved folder has to fit
  // among those names; the trees below them do not matter.
  auto listed = platform::runOnWorker([container] { return listFolder(container); });
  std::vector<std::string> entries = co_await std::move(listed);
  for (const std::string& entry : entries) {
    EntryType type = typeOf(entry);
    if (type != EntryType::file && type != EntryType::folder) {
      // One link or special file next to the destination is enough to refuse the whole move.
      fail("Symbolic links, special files, and unavailable entries cannot be moved: " + entry);
    }
    record(entry, type, operation.map());
  }
  Plan plan(operation.map());
  std::string destination = plan.available(join(container, nameOf(from)), true);
  plan.planMove(from, destination);
  co_return co_await operation.execute(plan);
}

}  // namespace

// Matches whole paths only: an entry inside a moved folder is found only if it is listed itself.
// Nothing is returned for a path that did not move.
std::optional<std::string> DiroOrbFileChange::newPathOf(std::string_view oldPath) const {
  for (const auto& [from, to] : movedPaths) {
    if (from == oldPath) return to;
  }
  return std::nullopt;
}

DiroOrbFileOperations::DiroOrbFileOperations(std::string root, DiroStorageCheck guard,
                                             Dependencies dependencies)
    : config_(std::make_shared<const Config>(
          Config{std::move(root), std::move(guard), std::move(dependencies)})) {}

// The coroutine behind each job takes its arguments by value, so its frame owns them and does not
// depend on the lambda's captures after the lambda has returned.
Task<std::string> DiroOrbFileOperations::createFolder(std::string parent, std::string name) {
  return operationQueue().run(
      [config = config_, parent = std::move(parent), name = std::move(name)] {
        return createFolderNow(config, parent, name);
      });
}

Task<DiroOrbFileChange> DiroOrbFileOperations::mergeFolders(std::string source, std::string target) {
  return operationQueue().run(
      [config = config_, source = std::move(source), target = std::move(target)] {
        return mergeFoldersNow(config, source, target);
      });
}

Task<DiroOrbFileChange> DiroOrbFileOperations::moveInto(std::string source, std::string target) {
  return operationQueue().run(
      [config = config_, source = std::move(source), target = std::move(target)] {
        return moveIntoNow(config, source, target);
      });
}

Task<DiroOrbFileChange> DiroOrbFileOperations::mergeLooseFiles(std::vector<std::string> files,
                                                               std::string target) {
  return operationQueue().run(
      [config = config_, files = std::move(files), target = std::move(target)] {
        return mergeLooseFilesNow(config, files, target);
      });
}

Task<DiroOrbFileChange> DiroOrbFileOperations::initiateLooseFiles(std::vector<std::string> files,
                                                                  std::string folder) {
  return operationQueue().run(
      [config = config_, files = std::move(files), folder = std::move(folder)] {
        return initiateLooseFilesNow(config, files, folder);
      });
}

// No target is passed, since it follows from the folder itself. The refusals are raised within the
// queued job and so reach the caller through the returned task.
Task<DiroOrbFileChange> DiroOrbFileOperations::moveToParent(std::string folder) {
  return operationQueue().run(
      [config = config_, folder = std::move(folder)] { return moveToParentNow(config, folder); });
}

}  // namespace diro::files
