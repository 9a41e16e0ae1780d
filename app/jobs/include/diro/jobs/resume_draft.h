#pragma once

// Resume drafts: what the application page sends to the backend function "prepareDiroResume"
// and how it reads the draft that comes back. A polish sends the whole profile; an import sends
// a resume file the user picked (a PDF as base64, anything else as UTF-8 text) and its facts
// are merged into the profile shown. Nothing here is saved; the page decides.

#include <diro/jobs/application_profile.h>
#include <diro/platform/crypto.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

namespace diro::jobs {

inline constexpr std::size_t kDiroResumeFileLimit = 4194304;
inline constexpr std::size_t kDiroResumeTextLimit = 50000;  // UTF-16 code units

struct DiroResumeImport {
  platform::Json request;
  // The file's bytes when it is a PDF: kept, they become the resume attached to applications.
  std::optional<platform::Bytes> pdf;
};

// The polish request: the profile's map form as edited.
platform::Json diroResumePolishRequest(const DiroApplicationProfile& profile);

// Reads `file` (on a worker) and makes its import request. A file over 4 MiB is refused with
// "Choose a PDF or text resume up to 4 MiB." before it is read; a name ending ".pdf" in any
// case must start "%PDF-" ("This file is not a readable PDF."); any other file must be UTF-8
// ("This file is not readable text.") of at most 50,000 UTF-16 units ("Text resumes must be at
// most 50,000 characters."). When `stillCurrent` says no after the read: StateError "Account
// changed. Open Jobs again.".
platform::Task<DiroResumeImport> diroReadResumeImport(std::filesystem::path file, std::function<bool()> stillCurrent);

// The draft profile of a reply: a map whose "reviewRequired" is true and whose "profile" is a
// map, else FormatError "Unreadable resume draft. Your profile has not changed."; the profile
// is read with DiroApplicationProfile::fromMap.
DiroApplicationProfile diroResumeDraftFromReply(const platform::Json& reply);

// An import's draft merged into the profile shown: every non-empty field of the draft replaces
// the shown value, a non-empty work or education list replaces the shown list, references and
// answers stay.
DiroApplicationProfile diroMergeResumeImport(const DiroApplicationProfile& shown, const DiroApplicationProfile& draft);

// One entry of a folder the resume picker shows.
struct DiroResumeFolderEntry {
  std::string name;
  std::filesystem::path path;
  bool folder = false;
  bool operator==(const DiroResumeFolderEntry&) const = default;
};

inline constexpr std::size_t kDiroResumeFolderPage = 100;

// Page `page` (from 0) of the folder's resume entries, on a worker: the direct entries in the
// order the file system gives them, without names starting with ".", folders and files named
// "*.pdf" or "*.txt" (any case) only, symbolic links and everything else left out. At most one
// more than a page is read (kDiroResumeFolderPage + 1, which tells that a next page exists).
// A folder that cannot be read is a platform::FileSystemError.
platform::Task<std::vector<DiroResumeFolderEntry>> diroListResumeFolder(std::filesystem::path folder, std::size_t page);

}  // namespace diro::jobs
