// Combining one Cloud Orbit into another in one commit, and deleting one file by file behind
// a "deleting" mark that makes an interrupted deletion resumable.

#include <diro/cloud/orb_cloud.h>
#include <diro/cloud/orb_fields.h>

#include <numeric>

namespace diro::cloud {
namespace {

using platform::Json;
using platform::OrderedJson;

// The std::int64_t start value fixes the type of the running sum; a plain 0 would make
// std::accumulate add in int and cut off large totals. An empty list gives 0.
std::int64_t totalSize(const std::vector<DiroOrbFile>& files) {
  return std::accumulate(files.begin(), files.end(), std::int64_t{0},
                         [](std::int64_t sum, const DiroOrbFile& file) { return sum + file.sizeBytes; });
}

}  // namespace

platform::Task<void> DiroOrbCloud::mergeSpheres(std::string sourceId, std::string targetId) {
  auto work = combine(std::move(sourceId), std::move(targetId));
  co_await exclusive(std::move(work));
}

// Moves the source's files and direct child folders into the target by rewriting records, and
// empties the source without deleting it. Each attempt reads everything again, checks that
// listings, counters and documents agree, then sends one commit. A commit that did not go through
// leads to another attempt, up to kAttempts; a failed check throws before anything is written.
platform::Task<void> DiroOrbCloud::combine(std::string sourceId, std::string targetId) {
  checkId(sourceId);
  checkId(targetId);
  if (sourceId == targetId || sourceId == kLoadingDockSphereId) throw StateError("Choose two movable Cloud Orbits");
  const std::string sourceName = documentName(kOrbSpheres, sourceId);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::optional<Json> source = co_await getDocument(sourceName);
    if (!source) throw StateError("Cloud Orbit unavailable");
    checkMovable(*source, sourceId);
    const Chain chain = co_await targetAncestors(sourceId, targetId);
    // The chain starts with the target itself and goes on with its ancestors. This reference
    // points into chain, so chain must stay alive and unchanged for the rest of the attempt.
    const Json& target = chain.front().second;

    const std::vector<DiroOrbFolder> all = co_await folders();
    std::vector<DiroOrbFolder> children;
    for (const DiroOrbFolder& folder : all) {
      if (folder.parentSphereId == sourceId) children.push_back(folder);
    }
    const std::vector<DiroOrbFile> sourceFiles = co_await files(sourceId);
    const std::vector<DiroOrbFile> targetFiles = co_await files(targetId);
    // Counts the writes to come: one per file, one per child, one per chain entry (the target
    // included) and one for the source. With 3 files, 2 children and a chain of 2 that is 3 + 2 +
    // 2 + 1 = 8.
    if (sourceFiles.size() + children.size() + chain.size() + 1 > kMaxCombineWrites) {
      throw StateError("Combine at most 450 files at once");
    }
    const std::int64_t sourceBytes = totalSize(sourceFiles);
    // The stored counters must match the listings before they are adjusted. The source's deltas
    // below come from its listing, so a counter that differed would not end at zero after the
    // move.
    if (diroOrbDocCounter(&*source, "fileCount") != static_cast<std::int64_t>(sourceFiles.size()) ||
        diroOrbDocCounter(&*source, "storageUsed") != sourceBytes ||
        diroOrbDocCounter(&target, "fileCount") != static_cast<std::int64_t>(targetFiles.size()) ||
        diroOrbDocCounter(&target, "storageUsed") != totalSize(targetFiles)) {
      throw StateError("Cloud Orbit changed; reload before combining");
    }
    // An empty source already marked with this target means the combine was done before, so
    // repeating the call succeeds without writing. This must come before the writes are built, or
    // an identical combine would be committed again.
    if (sourceFiles.empty() && children.empty() && diroOrbDocString(&*source, "mergedInto") == targetId) co_return;

    // Files and folders in the target share one set of lower-cased names, so a moved file called
    // "Notes" also counts as clashing with a folder called "notes".
    std::set<std::string> taken;
    for (const DiroOrbFile& file : targetFiles) taken.insert(diroOrbLowerName(file.name));
    for (const DiroOrbFolder& folder : all) {
      if (folder.parentSphereId == targetId) taken.insert(diroOrbLowerName(folder.name));
    }
    std::vector<OrderedJson> writes;
    for (const DiroOrbFile& file : sourceFiles) {
      checkId(file.id);
      const std::string name = documentName(kOrbFiles, file.id);
      std::optional<Json> doc = co_await getDocument(name);
      // The listing and this document are separate reads, so the file may have moved or changed
      // between them. Name and size matter as well as place: the name feeds the rename below and
      // the size is already part of sourceBytes.
      if (!doc || diroOrbDocString(&*doc, "sphereId") != sourceId ||
          diroOrbDocString(&*doc, "storagePath") != file.storagePath || diroOrbDocString(&*doc, "name") != file.name ||
          diroOrbDocCounter(&*doc, "sizeBytes") != file.sizeBytes) {
        throw StateError("Cloud file changed; reload before combining");
      }
      const std::string chosen = diroOrbUniqueName(file.name, taken, true);
      // The storage path is not rewritten, so a moved file keeps an object path containing the old
      // folder's id. The sphereId field, not the path, says which folder a file is in.
      writes.push_back(updateWrite(name, {{"sphereId", targetId}, {"name", chosen}, {"updatedAt", now()}}, doc));
    }
    for (const DiroOrbFolder& child : children) {
      const std::string name = documentName(kOrbSpheres, child.id);
      std::optional<Json> doc = co_await getDocument(name);
      if (!doc || diroOrbDocString(&*doc, "parentSphereId") != sourceId) {
        throw StateError("Nested Cloud Orbit changed; reload before combining");
      }
      checkMovable(*doc, child.id);
      // The name comes from the document just read, with the listed name as the fallback when the
      // document has no string there.
      const std::string chosen = diroOrbUniqueName(diroOrbDocString(&*doc, "name").value_or(child.name), taken, false);
      writes.push_back(updateWrite(name, {{"parentSphereId", targetId}, {"name", chosen}, {"updatedAt", now()}}, doc));
    }
    // The same amounts are added here and subtracted from the source below. Moving 3 files of 1200
    // bytes in total passes +1200 and +3 for the target, -1200 and -3 for the source.
    Fields targetFields = sphereCounters(target, sourceBytes, static_cast<std::int64_t>(sourceFiles.size()));
    targetFields.emplace_back("mergedInto", "");
    writes.push_back(updateWrite(documentName(kOrbSpheres, targetId), targetFields, target));
    Fields sourceFields = sphereCounters(*source, -sourceBytes, -static_cast<std::int64_t>(sourceFiles.size()));
    // This mark travels in the same commit as the moves. The shortcut for a repeated call and
    // combineApplied both read it to recognise a finished combine.
    sourceFields.emplace_back("mergedInto", targetId);
    writes.push_back(updateWrite(sourceName, sourceFields, source));
    // Starts at 1 because entry 0 is the target, which already has its write. The ancestors get
    // just a new time.
    for (std::size_t i = 1; i < chain.size(); ++i) {
      writes.push_back(updateWrite(documentName(kOrbSpheres, chain[i].first), {{"updatedAt", now()}}, chain[i].second));
    }
    OrderedJson body = OrderedJson::object();
    // Copies the writes to measure the request as it would be serialized; the vector itself is
    // still needed for the commit. Checking here refuses an oversized combine before anything is
    // sent.
    body["writes"] = writes;
    if (body.dump().size() > kMaxCombineBodyBytes) throw StateError("Cloud Orbit is too large to combine at once");

    // Answers true when the combine is found in place and no value otherwise, but never false,
    // because a partial match proves nothing. It holds references to this attempt's lists, so it
    // has to finish before the attempt ends.
    Settle settle = [&, this]() -> platform::Task<std::optional<bool>> {
      const bool applied = co_await combineApplied(sourceId, targetId, sourceFiles, children);
      co_return applied ? std::optional<bool>(true) : std::nullopt;
    };
    auto committing = commitOrSettle(std::move(writes), std::move(settle));
    if (co_await std::move(committing)) co_return;
  }
  throw StateError("Cloud Orbit changed on another device; retry");
}

// Decides from fresh reads whether the combine took effect: the source names the target, the
// target exists, and the listed files and children now point to it. One mismatch gives false.
// Names and counters are not compared.
platform::Task<bool> DiroOrbCloud::combineApplied(const std::string& sourceId, const std::string& targetId,
                                                  const std::vector<DiroOrbFile>& sourceFiles,
                                                  const std::vector<DiroOrbFolder>& children) {
  std::optional<Json> source = co_await getDocument(documentName(kOrbSpheres, sourceId));
  if (!source || diroOrbDocString(&*source, "mergedInto") != targetId) co_return false;
  if (!co_await getDocument(documentName(kOrbSpheres, targetId))) co_return false;
  for (const DiroOrbFile& file : sourceFiles) {
    std::optional<Json> doc = co_await getDocument(documentName(kOrbFiles, file.id));
    if (!doc || diroOrbDocString(&*doc, "sphereId") != targetId ||
        diroOrbDocString(&*doc, "storagePath") != file.storagePath) {
      co_return false;
    }
  }
  for (const DiroOrbFolder& child : children) {
    std::optional<Json> doc = co_await getDocument(documentName(kOrbSpheres, child.id));
    if (!doc || diroOrbDocString(&*doc, "parentSphereId") != targetId) co_return false;
  }
  co_return true;
}

platform::Task<void> DiroOrbCloud::deleteSphere(std::string sphereId) {
  auto work = removeSphere(std::move(sphereId));
  co_await exclusive(std::move(work));
}

// Deletes in a fixed order: mark the folder, remove its files, then remove the folder record. If
// it stops midway the mark and the remaining file records survive, so a later call carries on with
// what is left.
platform::Task<void> DiroOrbCloud::removeSphere(std::string sphereId) {
  checkId(sphereId);
  if (sphereId == kLoadingDockSphereId) throw StateError("Loading Dock cannot be deleted");
  // False means the folder no longer exists, which counts as a finished deletion.
  if (!co_await claimSphereDeletion(sphereId)) co_return;
  const std::vector<DiroOrbFile> listed = co_await files(sphereId);
  for (const DiroOrbFile& file : listed) co_await removeFile(sphereId, file);

  const std::string name = documentName(kOrbSpheres, sphereId);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::optional<Json> folder = co_await getDocument(name);
    if (!folder) co_return;
    // Three signs that the folder is not empty, checked in turn so that the listings are skipped
    // once one is found: a nonzero counter, a listed file, or a nested folder. Deleting the folder
    // record regardless would leave those records pointing to a missing parent.
    bool grew = diroOrbDocCounter(&*folder, "fileCount") != 0;
    if (!grew) grew = !(co_await files(sphereId)).empty();
    if (!grew) {
      const std::vector<DiroOrbFolder> all = co_await folders();
      grew = std::any_of(all.begin(), all.end(), [&](const DiroOrbFolder& other) { return other.parentSphereId == sphereId; });
    }
    if (grew) throw StateError("Sphere received new files; retry deletion");
    std::optional<Json> user = co_await getDocument(documentName(kOrbUsers, uid_));
    std::vector<OrderedJson> writes;
    writes.push_back(deleteWrite(name, *folder));
    // The folder record and the user's folder count change in one commit. Bytes and files are
    // passed as 0 because removeFile has already subtracted them.
    writes.push_back(updateWrite(documentName(kOrbUsers, uid_), userCounters(user, 0, 0, -1), user));
    if (co_await commit(std::move(writes))) co_return;
  }
  throw StateError("Sphere changed on another device; retry");
}

// Removes the stored object first and its record second. If the work stops in between, the record
// still lists the file, and the next run can repeat the object deletion because deleteObject
// accepts an object that is already gone.
platform::Task<void> DiroOrbCloud::removeFile(const std::string& sphereId, const DiroOrbFile& file) {
  checkId(file.id);
  const std::string name = documentName(kOrbFiles, file.id);
  // The file must still be in this folder and still point to the same object. A file that was
  // combined into another folder meanwhile fails the test and is not deleted.
  auto stillOurs = [&](const Json& doc) {
    return diroOrbDocString(&doc, "sphereId") == sphereId && diroOrbDocString(&doc, "storagePath") == file.storagePath;
  };
  std::optional<Json> doc = co_await getDocument(name);
  if (!doc) co_return;
  if (!stillOurs(*doc)) throw StateError("File changed on another device");
  co_await deleteObject(file.storagePath);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::optional<Json> current = co_await getDocument(name);
    // The record is already gone, so return without touching the counters; subtracting again would
    // count the removal twice.
    if (!current) co_return;
    if (!stillOurs(*current)) throw StateError("File changed on another device");
    std::optional<Json> user = co_await getDocument(documentName(kOrbUsers, uid_));
    std::optional<Json> folder = co_await getDocument(documentName(kOrbSpheres, sphereId));
    if (!folder) throw StateError("Sphere changed");
    std::vector<OrderedJson> writes;
    writes.push_back(deleteWrite(name, *current));
    // For a 500 byte file the user's counters get -500 bytes, -1 file and 0 folders, and the
    // folder gets the same bytes and file count, together with the record's deletion.
    writes.push_back(updateWrite(documentName(kOrbUsers, uid_), userCounters(user, -file.sizeBytes, -1, 0), user));
    writes.push_back(updateWrite(documentName(kOrbSpheres, sphereId), sphereCounters(*folder, -file.sizeBytes, -1), folder));
    if (co_await commit(std::move(writes))) co_return;
  }
  throw StateError("File changed on another device; retry");
}

// Sets the deleting mark and returns true, or returns false when the folder no longer exists.
// Locked folders and folders with nested ones are refused, even when the mark is already set.
platform::Task<bool> DiroOrbCloud::claimSphereDeletion(std::string sphereId) {
  const std::string name = documentName(kOrbSpheres, sphereId);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::optional<Json> folder = co_await getDocument(name);
    if (!folder) co_return false;
    if (diroOrbDocFlag(&*folder, "locked")) throw StateError("Reserved sphere cannot be deleted");
    const std::vector<DiroOrbFolder> all = co_await folders();
    if (std::any_of(all.begin(), all.end(), [&](const DiroOrbFolder& other) { return other.parentSphereId == sphereId; })) {
      throw StateError("Move or delete nested Cloud Orbits first");
    }
    // Set by an earlier deletion that did not finish; returning true without a new write lets
    // removeSphere resume it.
    if (diroOrbDocFlag(&*folder, "deleting")) co_return true;
    // A lost reply: gone is not claimed, marked is claimed, anything else passes the error on.
    Settle settle = [this, &name]() -> platform::Task<std::optional<bool>> {
      std::optional<Json> after = co_await getDocument(name);
      if (!after) co_return false;
      if (diroOrbDocFlag(&*after, "deleting")) co_return true;
      co_return std::nullopt;
    };
    std::vector<OrderedJson> writes;
    // From here on upload and saveFile refuse this folder, so new files do not keep arriving while
    // the old ones are removed. The flag is given as text, which diroOrbDocFlag accepts as well as
    // a boolean.
    writes.push_back(updateWrite(name, {{"deleting", "true"}, {"updatedAt", now()}}, folder));
    auto committing = commitOrSettle(std::move(writes), std::move(settle));
    // Having a value and being true are separate here: true is claimed, false is gone, and no
    // value means the commit did not go through, so the loop reads the folder again.
    if (std::optional<bool> claimed = co_await std::move(committing)) co_return *claimed;
  }
  throw StateError("Cloud Orbit changed on another device; retry");
}

}  // namespace diro::cloud
