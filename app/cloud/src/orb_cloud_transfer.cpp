// Uploads into Cloud Dara and the removal of stored objects.

#include <diro/cloud/orb_cloud.h>
#include <diro/cloud/orb_fields.h>
#include <diro/cloud/orb_upload_exception.h>
#include <diro/platform/crypto.h>

#include "storage_upload.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace diro::cloud {
namespace {

using platform::Json;
using platform::OrderedJson;

// The issue of a failure the user can act on, or none for one that keeps its own sentence.
std::optional<DiroOrbUploadIssue> issueOf(const std::exception_ptr& failure) {
  // Rethrows the stored exception so that the handlers can sort it by type. A refusal with another
  // status, such as 404, matches no test and ends in the empty result at the bottom.
  try {
    std::rethrow_exception(failure);
  } catch (const DiroOrbRefusal& refusal) {
    if (refusal.httpStatus() == 401) return DiroOrbUploadIssue::signIn;
    if (refusal.httpStatus() == 403) return DiroOrbUploadIssue::permission;
    if (refusal.httpStatus() >= 500) return DiroOrbUploadIssue::unavailable;
  } catch (const StateError& state) {
    // Matched by its exact sentence, so rewording the message where it is thrown would lose the
    // signIn issue.
    if (std::string(state.what()) == "Sign in required") return DiroOrbUploadIssue::signIn;
  } catch (const platform::HttpError& transport) {
    if (transport.failure() == platform::HttpFailure::connection ||
        transport.failure() == platform::HttpFailure::timedOut) {
      return DiroOrbUploadIssue::unavailable;
    }
  } catch (...) {
  }
  return std::nullopt;
}

// Gives the failure's own text, or a general sentence for a thrown object that is not a
// std::exception.
std::string messageOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Upload failed";
  }
}

// Also relies on the exact wording. Both the mapping below and the clean-up in upload use it to
// let an account change through in its own form.
bool isAccountChange(const std::exception_ptr& failure) { return messageOf(failure) == "Account changed"; }

// The failure as the upload raises it: with its issue when it has one.
[[noreturn]] void raiseUploadFailure(const std::exception_ptr& failure) {
  // An exception that already carries an issue leaves unchanged. Others fall out of the handler
  // and are mapped below, and those without an issue are rethrown with their original type.
  try {
    std::rethrow_exception(failure);
  } catch (const DiroOrbUploadException&) {
    throw;
  } catch (...) {
  }
  if (auto issue = issueOf(failure); issue && !isAccountChange(failure)) {
    throw DiroOrbUploadException(*issue, messageOf(failure));
  }
  std::rethrow_exception(failure);
}

}  // namespace

// Runs upload through exclusive and translates whatever fails on the way, so callers see a
// DiroOrbUploadException where an issue is known. The failure is stored first and raised after the
// handler has ended.
platform::Task<DiroOrbFile> DiroOrbCloud::uploadFile(std::string sphereId, std::filesystem::path file) {
  auto work = upload(std::move(sphereId), std::move(file));
  std::exception_ptr failure;
  try {
    co_return co_await exclusive(std::move(work));
  } catch (...) {
    failure = std::current_exception();
  }
  raiseUploadFailure(failure);
}

// Checks the file and folder, sends the object, then records it through saveFile. On failure it
// either finds that the record was made after all or deletes the object, so a stored object is not
// left without a record when clean-up succeeds.
platform::Task<DiroOrbFile> DiroOrbCloud::upload(std::string sphereId, std::filesystem::path file) {
  checkId(sphereId);
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    throw std::filesystem::filesystem_error("Cannot read the file to upload", file,
                                            std::error_code(errno, std::generic_category()));
  }
  // A directory, or anything else that is not a regular file, is given size 0 and refused like an
  // empty file. stat follows links, so a link to a regular file is accepted.
  const std::int64_t size = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0;
  if (size < 1) throw StateError("Select a nonempty file");

  std::optional<Json> folder = co_await getDocument(documentName(kOrbSpheres, sphereId));
  // The folder's own path must match this user and id, for example "orb/u1/s1" for user u1 and
  // folder s1. The deleting flag is read again in saveFile, because the mark can be set while the
  // bytes are travelling.
  if (!folder || diroOrbDocFlag(&*folder, "deleting") ||
      diroOrbDocString(&*folder, "storagePath") != "orb/" + uid_ + "/" + sphereId) {
    throw StateError("Sphere unavailable");
  }
  DiroOrbFile record;
  record.id = diroOrbTimeId(clock(), dependencies().random);
  const std::string uploadId =
      dependencies().uploadId ? dependencies().uploadId() : platform::hexEncode(platform::randomBytes(16));
  // The identifier may come from a supplied function and becomes one segment of the object path,
  // so characters such as a slash must be ruled out.
  if (!diroIsOrbUploadId(uploadId)) throw StateError("Upload identifier unavailable");
  record.uid = uid_;
  record.sphereId = sphereId;
  record.name = file.filename().string();
  record.sizeBytes = size;
  // A file "my file.txt" ends up at "orb/u1/s1/<upload id>/<record id>-my_file.txt". The original
  // name is kept in the record and in the object's metadata.
  record.storagePath = "orb/" + uid_ + "/" + sphereId + "/" + uploadId + "/" + record.id + "-" +
                       diroOrbSafeObjectName(record.name);
  record.contentType = "application/octet-stream";

  // These two flags tell the clean-up how far the upload got: stored once the server has accepted
  // the object, recording once the record may exist.
  bool stored = false;
  bool recording = false;
  std::exception_ptr failure;
  try {
    OrderedJson metadata = OrderedJson::object();
    metadata["name"] = record.storagePath;
    metadata["contentType"] = "application/octet-stream";
    OrderedJson custom = OrderedJson::object();
    custom["uid"] = uid_;
    custom["sphereId"] = sphereId;
    custom["fileId"] = record.id;
    custom["originalName"] = record.name;
    metadata["metadata"] = std::move(custom);
    const std::string bearer = co_await token();
    platform::HttpRequest request = detail::multipartUpload(uploadUrl(record.storagePath), "diro_" + record.id,
                                                            metadata, file, static_cast<std::uint64_t>(size), bearer);
    request.timeout = kUploadLimit;
    platform::HttpResponse reply = co_await client().send(std::move(request));
    // The signed-in account may change while the request is waiting, so it is checked before the
    // reply is used.
    checkAccount();
    if (reply.status != 200) throw DiroOrbRefusal("Upload failed", reply.status);
    // Set before the reply is examined, because the object exists even if its name or size turns
    // out wrong.
    stored = true;
    const Json object = platform::parseJsonOrDiscarded(reply.body);
    if (!object.is_object() || object.value("name", Json()) != record.storagePath ||
        detail::objectSizeText(object) != std::to_string(size)) {
      throw StateError("Uploaded object mismatch");
    }
    const std::string downloadToken = co_await this->downloadToken(record.storagePath, object);
    const std::string downloadUrl = objectUrl(record.storagePath, "alt=media&token=" + diroPercentEncoded(downloadToken));
    // Must come before the call, not after: a commit can take effect even though saveFile throws.
    recording = true;
    co_await saveFile(record, downloadUrl);
    co_return record;
  } catch (const platform::OperationCancelled&) {
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }

  // Clean-up: a recording whose reply was lost may still have been made; otherwise the object
  // goes. A failure while cleaning up replaces the upload's failure.
  try {
    if (recording) {
      auto reading = getDocument(documentName(kOrbFiles, record.id));
      // The record exists, so the upload succeeded despite the error. Deleting the object here
      // would leave a record pointing to nothing.
      if (co_await std::move(reading)) co_return record;
    }
    auto removing = deleteObject(record.storagePath);
    co_await std::move(removing);
  } catch (...) {
    std::exception_ptr cleanUp = std::current_exception();
    // The object reached the server and could not be settled either way, so the caller gets
    // finalizationPending with the text of the original failure. An account change, or a failure
    // before the object was stored, is raised as it is.
    if (stored && !isAccountChange(cleanUp)) {
      throw DiroOrbUploadException(DiroOrbUploadIssue::finalizationPending, messageOf(failure));
    }
    std::rethrow_exception(cleanUp);
  }
  std::rethrow_exception(failure);
}

// Takes the token from the upload reply when it has one, which saves a request. Otherwise it reads
// the object's metadata, checks that it describes the same object, and throws if there is still no
// token.
platform::Task<std::string> DiroOrbCloud::downloadToken(const std::string& objectName, const Json& reply) {
  if (auto first = detail::firstDownloadToken(reply)) co_return *first;
  const std::string bearer = co_await token();
  platform::HttpRequest request = platform::HttpRequest::get(objectUrl(objectName));
  request.headers.set("Authorization", "Firebase " + bearer);
  request.followRedirects = false;
  request.timeout = kDocumentLimit;
  platform::HttpResponse metadata = co_await client().send(std::move(request));
  checkAccount();
  if (metadata.status != 200) throw DiroOrbRefusal("Uploaded file metadata unavailable", metadata.status);
  const Json object = platform::parseJsonOrDiscarded(metadata.body);
  if (!object.is_object() || object.value("name", Json()) != objectName) throw StateError("Uploaded object mismatch");
  if (auto first = detail::firstDownloadToken(object)) co_return *first;
  throw StateError("Tamblo file URL unavailable");
}

// Creates the file record and raises the folder and user counters in one commit, so the totals and
// the record change together. An attempt that does not commit starts again from fresh reads.
platform::Task<void> DiroOrbCloud::saveFile(const DiroOrbFile& record, const std::string& downloadUrl) {
  const std::string fileName = documentName(kOrbFiles, record.id);
  const std::string sphereName = documentName(kOrbSpheres, record.sphereId);
  const std::string size = std::to_string(record.sizeBytes);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // The record id is made for this upload, so an existing record means an earlier commit took
    // effect. Going on would add the file to the counters twice.
    if (co_await getDocument(fileName)) co_return;
    std::optional<Json> folder = co_await getDocument(sphereName);
    if (!folder || diroOrbDocFlag(&*folder, "deleting")) throw StateError("Sphere was deleted");
    std::optional<Json> user = co_await getDocument(documentName(kOrbUsers, uid_));
    const std::string time = now();
    Fields fileFields = {{"id", record.id},
                         {"uid", uid_},
                         {"sphereId", record.sphereId},
                         {"name", record.name},
                         {"storagePath", record.storagePath},
                         {"downloadUrl", downloadUrl},
                         {"sizeBytes", size},
                         {"contentType", "application/octet-stream"},
                         {"createdAt", time},
                         {"updatedAt", time}};
    Fields folderFields = sphereCounters(*folder, record.sizeBytes, 1);
    folderFields.emplace_back("mergedInto", "");
    std::vector<OrderedJson> writes;
    // No earlier document is passed because this record is new, unlike the two updates that
    // follow.
    writes.push_back(updateWrite(fileName, fileFields, std::nullopt));
    writes.push_back(updateWrite(sphereName, folderFields, folder));
    writes.push_back(updateWrite(documentName(kOrbUsers, uid_), userCounters(user, record.sizeBytes, 1, 0), user));
    if (co_await commit(std::move(writes))) co_return;
  }
  throw StateError("Orb changed on another device; retry");
}

platform::Task<void> DiroOrbCloud::deleteObject(std::string storagePath) {
  // Stops before a request is made if the path is not under this user's own prefix or has
  // malformed segments.
  if (!diroOrbPathOfUser(storagePath, uid_)) throw FormatError("Invalid object owner");
  const std::string bearer = co_await token();
  platform::HttpRequest request = platform::HttpRequest::get(objectUrl(storagePath));
  request.method = "DELETE";
  request.headers.set("Authorization", "Firebase " + bearer);
  request.followRedirects = false;
  request.timeout = kObjectDeleteLimit;
  platform::HttpResponse reply = co_await client().send(std::move(request));
  checkAccount();
  // 404 counts as success because the aim is that the object is gone. Without it, an interrupted
  // deletion could not be repeated, nor could upload clean up after an object that was never
  // stored.
  if (reply.status != 200 && reply.status != 204 && reply.status != 404) {
    throw DiroOrbRefusal("Unable to delete cloud object", reply.status);
  }
}

}  // namespace diro::cloud
