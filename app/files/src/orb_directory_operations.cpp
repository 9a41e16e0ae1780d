/*
 * Runs folder gestures in two steps: one engine call that changes the disk, then a rewrite of the
 * saved paths so that orbits and layouts follow what moved. createFolder, moveUp and combine each
 * put their work in a lambda and pass it to run, where exceptions become outcomes with a sentence
 * to show. The engine call has to end first, because the paths it reports are the input of
 * diroRebaseOrbPaths. An outcome carries preferences only when that rewrite succeeded.
 */
#include <diro/files/orb_directory_operations.h>

#include <diro/files/file_system.h>
#include <diro/files/orb_directory.h>
#include <diro/files/orb_path_rebase.h>

#include <exception>
#include <memory>
#include <utility>

namespace diro::files {

namespace {

// The one engine call of a drop: the Miscellaneous orb stands for the loose files.
platform::Task<DiroOrbFileChange> engineCall(DiroOrbFileOperations& operations, DiroOrbDropAction action,
                                             bool miscellaneous, const std::string& source, const std::string& target,
                                             const std::vector<std::string>& looseFiles) {
  if (action == DiroOrbDropAction::initiate) {
    // For the Miscellaneous orb the list of loose files takes the place of source, which is not
    // passed on.
    if (miscellaneous) return operations.initiateLooseFiles(looseFiles, target);
    return operations.moveInto(source, target);
  }
  if (miscellaneous) return operations.mergeLooseFiles(looseFiles, target);
  return operations.mergeFolders(source, target);
}

}  // namespace

DiroOrbConfirmation diroMoveUpConfirmation(const std::string& folderName, const std::string& parentName) {
  return {"Move folder up?", folderName + " will move into " + parentName + ".", "Move"};
}

DiroOrbConfirmation diroDropConfirmation(DiroOrbDropAction action, const std::string& sourceName,
                                         const std::string& targetName) {
  if (action == DiroOrbDropAction::initiate) {
    return {"Initiate Orb?",
            sourceName + " will become an intact folder inside " + targetName + ". Existing names keep both folders.",
            "Initiate"};
  }
  // Reached for each action other than initiate, so a new enumerator would get this wording here
  // and the merge calls in engineCall.
  return {"Merge Dara?",
          sourceName + " contents will move into " + targetName +
              ". Matching subfolders combine. Duplicate filenames keep both copies.",
          "Merge"};
}

DiroOrbDirectoryOperations::DiroOrbDirectoryOperations(DiroFileOrbStore store, DiroOrbDirectorySetting setting)
    : store_(std::move(store)), setting_(std::move(setting)) {}

// A new engine is built per operation from the setting. The steps hold it as a local across their
// co_await, so it lives until the awaited call has ended.
DiroOrbFileOperations DiroOrbDirectoryOperations::engine() const {
  return DiroOrbFileOperations(setting_.root, setting_.guard, setting_.engine);
}

// Takes step by value on purpose: a coroutine lambda reads its captures from the closure, not from
// its own frame, so the copy in this frame must live until the step ends. The steps also capture
// this, so the object has to outlive the task.
platform::Task<DiroOrbOperationOutcome> DiroOrbDirectoryOperations::run(
    std::function<platform::Task<DiroOrbOperationOutcome>()> step) const {
  // co_await is not allowed inside a catch handler, so the engine's failure is copied out here and
  // followed up after the try block.
  std::optional<DiroOrbFileOperationException> engineFailure;
  try {
    platform::Task<DiroOrbOperationOutcome> started = step();
    co_return co_await std::move(started);
  } catch (const DiroOrbFileOperationException& failure) {
    engineFailure = failure;
  } catch (const std::exception&) {
    // This also covers a step whose move succeeded but whose rebase threw, so the outcome does not
    // prove that the files stayed where they were.
    co_return DiroOrbOperationOutcome{kDiroOrbOperationUnfinished, std::nullopt};
  }
  // What stayed moved after an incomplete recovery is followed; a failure of that is not
  // worth a second sentence over the engine's.
  std::optional<DiroFileOrbPreferences> rebased;
  // A restored failure left the entries at their old paths, so the saved ones still fit. Refusals
  // raised by orb_plan::fail are of this kind and skip the rebase.
  if (!engineFailure->restored() && !engineFailure->remainingPaths().empty()) {
    try {
      DiroOrbLayouts noUpdates;
      platform::Task<DiroFileOrbPreferences> rebasing =
          diroRebaseOrbPaths(store_, setting_.root, setting_.location, engineFailure->remainingPaths(), noUpdates);
      rebased = co_await std::move(rebasing);
    } catch (const std::exception&) {
    }
  }
  // The engine's message is kept whether or not the rebase worked; rebased stays empty when it was
  // skipped or threw.
  co_return DiroOrbOperationOutcome{engineFailure->message(), std::move(rebased)};
}

platform::Task<DiroOrbOperationOutcome> DiroOrbDirectoryOperations::createFolder(std::string parent,
                                                                                 std::string name) const {
  auto step = [this, parent, name]() -> platform::Task<DiroOrbOperationOutcome> {
    DiroOrbFileOperations operations = engine();
    platform::Task<std::string> creating = operations.createFolder(parent, name);
    co_await std::move(creating);
    // A new folder changes no saved path, so the store is not touched and no preferences are
    // returned.
    co_return DiroOrbOperationOutcome{"Orb created.", std::nullopt};
  };
  platform::Task<DiroOrbOperationOutcome> running = run(step);
  co_return co_await std::move(running);
}

platform::Task<DiroOrbOperationOutcome> DiroOrbDirectoryOperations::moveUp(std::string source) const {
  auto step = [this, source]() -> platform::Task<DiroOrbOperationOutcome> {
    DiroOrbFileOperations operations = engine();
    platform::Task<DiroOrbFileChange> moving = operations.moveToParent(source);
    DiroOrbFileChange change = co_await std::move(moving);
    DiroOrbLayouts noUpdates;
    // With no layout updates passed, the layouts that mention a moved path are dropped and none is
    // put in their place.
    platform::Task<DiroFileOrbPreferences> rebasing =
        diroRebaseOrbPaths(store_, setting_.root, setting_.location, change.movedPaths, noUpdates);
    DiroFileOrbPreferences rebased = co_await std::move(rebasing);
    co_return DiroOrbOperationOutcome{"Folder moved up.", std::move(rebased)};
  };
  platform::Task<DiroOrbOperationOutcome> running = run(step);
  co_return co_await std::move(running);
}

platform::Task<DiroOrbOperationOutcome> DiroOrbDirectoryOperations::combine(
    DiroOrbDropAction action, std::string folder, std::string source, std::string target,
    std::vector<std::string> looseFiles, DiroFileOrbPreferences preferences) const {
  // The Miscellaneous orb is recognised by its path alone, so source must be spelled exactly as
  // diroMiscellaneousOrbPath builds it for this folder.
  const bool miscellaneous = source == diroMiscellaneousOrbPath(folder);
  const std::string targetKey = diroOrbLayoutKey(folder, target);
  // Read before anything moves: the growth starts from what the canvas showed.
  const DiroOrbLayout grown =
      diroMergedOrbLayout(preferences.layout(targetKey), preferences.layout(diroOrbLayoutKey(folder, source)));
  // Captures are copies, grown included, because the step goes on after the engine call and must
  // not depend on the caller's arguments.
  auto step = [this, action, miscellaneous, source, target, looseFiles, targetKey,
               grown]() -> platform::Task<DiroOrbOperationOutcome> {
    DiroOrbFileOperations operations = engine();
    platform::Task<DiroOrbFileChange> moving = engineCall(operations, action, miscellaneous, source, target, looseFiles);
    DiroOrbFileChange change = co_await std::move(moving);
    DiroOrbLayouts updates;
    // The rebase first drops each layout that the move affects and then writes these updates, so
    // the grown layout stays even when targetKey itself is affected.
    updates.emplace_back(targetKey, grown);
    platform::Task<DiroFileOrbPreferences> rebasing =
        diroRebaseOrbPaths(store_, setting_.root, setting_.location, change.movedPaths, updates);
    DiroFileOrbPreferences rebased = co_await std::move(rebasing);
    co_return DiroOrbOperationOutcome{
        action == DiroOrbDropAction::initiate ? "Orb initiated as a subfolder." : "Dara merged.", std::move(rebased)};
  };
  platform::Task<DiroOrbOperationOutcome> running = run(step);
  co_return co_await std::move(running);
}

}  // namespace diro::files
