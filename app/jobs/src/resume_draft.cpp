/*
 * Turns a chosen resume file into an import request, reads the reply as a draft profile and lays
 * that draft over the profile being shown, returning the result without storing it. File and
 * folder reads are blocking helpers run on a worker, and the coroutines continue once the result
 * is there. Failures travel as exceptions: FileSystemError for reading, FormatError for content,
 * StateError for a changed account.
 */
#include <diro/jobs/resume_draft.h>

#include <diro/jobs/application_bundle.h>
#include <diro/platform/errors.h>
#include <diro/platform/worker.h>

#include "jobs_text.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>

namespace diro::jobs {
namespace {

using platform::Json;
namespace fs = std::filesystem;

// Only `text` is lowered, so `suffix` must be given in lower case; ".PDF" as a suffix would match
// nothing. The size test keeps the start iterator inside `text`.
bool endsWithIgnoringCase(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char wanted, char given) { return std::tolower(static_cast<unsigned char>(given)) == wanted; });
}

std::string readWhole(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) throw platform::FileSystemError("The resume file could not be read.");
  if (size > kDiroResumeFileLimit) throw FormatError("Choose a PDF or text resume up to 4 MiB.");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw platform::FileSystemError("The resume file could not be read.");
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  // Never more than the limit, even when the file grew since it was measured.
  std::istreambuf_iterator<char> it(in), end;
  // The loop can take one byte past the limit. That byte is how the next check tells an oversized
  // file from one of exactly the limit.
  for (; it != end && bytes.size() <= kDiroResumeFileLimit; ++it) bytes.push_back(*it);
  if (bytes.size() > kDiroResumeFileLimit) throw FormatError("Choose a PDF or text resume up to 4 MiB.");
  return bytes;
}

bool keptName(const std::string& name) {
  return !name.empty() && name[0] != '.';
}

// Entries come in readdir order, unsorted. `kept` counts only entries that could be shown, so
// hidden or unsuitable names do not shift the pages. One entry beyond the page is collected to
// show that more follow, and it is also the first of the next page: if the page size were 50, page
// 2 would skip 100 and return up to 51.
std::vector<DiroResumeFolderEntry> listPage(const fs::path& folder, std::size_t page) {
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
  if (!directory) throw platform::FileSystemError("Unable to read folder.");
  std::vector<DiroResumeFolderEntry> entries;
  const std::size_t skip = page * kDiroResumeFolderPage;
  std::size_t kept = 0;
  while (entries.size() < kDiroResumeFolderPage + 1) {
    // readdir returns null both at the end and on failure; errno tells them apart only if it was
    // cleared before the call.
    errno = 0;
    const dirent* entry = ::readdir(directory.get());
    if (!entry) {
      if (errno != 0) throw platform::FileSystemError("Unable to read folder.");
      break;
    }
    const std::string name = entry->d_name;
    if (!keptName(name)) continue;
    unsigned char type = entry->d_type;
    // Some file systems leave the type unset. lstat does not follow links, so a symbolic link is
    // skipped whichever way its type is found.
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::lstat((folder / name).c_str(), &info) != 0) continue;
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    const bool isFolder = type == DT_DIR;
    const bool isResume = type == DT_REG && (endsWithIgnoringCase(name, ".pdf") || endsWithIgnoringCase(name, ".txt"));
    if (!isFolder && !isResume) continue;
    if (kept++ < skip) continue;
    entries.push_back({name, folder / name, isFolder});
  }
  return entries;
}

}  // namespace

Json diroResumePolishRequest(const DiroApplicationProfile& profile) {
  return Json{{"mode", "polish"}, {"profile", Json::parse(profile.toMap().dump())}};
}

platform::Task<DiroResumeImport> diroReadResumeImport(fs::path file, std::function<bool()> stillCurrent) {
  auto reading = platform::runOnWorker([file] { return readWhole(file); });
  std::string bytes = co_await std::move(reading);
  // Checked after the read, because the account can change while the coroutine waits. An empty
  // callback counts as a change.
  if (!stillCurrent || !stillCurrent()) throw StateError("Account changed. Open Jobs again.");
  DiroResumeImport result;
  if (endsWithIgnoringCase(file.string(), ".pdf")) {
    if (bytes.size() < 5 || bytes.compare(0, 5, "%PDF-") != 0) throw FormatError("This file is not a readable PDF.");
    platform::Bytes pdf(bytes.begin(), bytes.end());
    // The base64 text has to be made before `pdf` is moved into the result.
    result.request = Json{{"mode", "import"}, {"kind", "pdf"}, {"content", platform::base64Encode(pdf)}};
    result.pdf = std::move(pdf);
    co_return result;
  }
  const std::optional<std::size_t> units = detail::utf16Length(bytes);
  if (!units) throw FormatError("This file is not readable text.");
  if (*units > kDiroResumeTextLimit) throw FormatError("Text resumes must be at most 50,000 characters.");
  result.request = Json{{"mode", "import"}, {"kind", "txt"}, {"content", std::move(bytes)}};
  co_return result;
}

DiroApplicationProfile diroResumeDraftFromReply(const Json& reply) {
  // `contains` must come first, since indexing a const object by an absent key is undefined. Only
  // the boolean true passes, not 1 or "true".
  if (!reply.is_object() || !reply.contains("reviewRequired") || reply["reviewRequired"] != true ||
      !reply.contains("profile") || !reply["profile"].is_object()) {
    throw FormatError("Unreadable resume draft. Your profile has not changed.");
  }
  return DiroApplicationProfile::fromMap(reply["profile"]);
}

// Non-empty draft fields win, so a draft city of "" keeps the shown city. A non-empty work or
// education list replaces the shown list whole, without joining rows; references and answers stay
// as shown. The final fromMap applies the profile's rules to the combined result and can throw.
DiroApplicationProfile diroMergeResumeImport(const DiroApplicationProfile& shown, const DiroApplicationProfile& draft) {
  Json merged = Json::parse(shown.toMap().dump());
  for (const auto& [key, value] : draft.fields()) {
    if (!value.empty()) merged["fields"][key] = value;
  }
  const Json drafted = Json::parse(draft.toMap().dump());
  for (const char* list : {"work", "education"}) {
    if (!drafted[list].empty()) merged[list] = drafted[list];
  }
  return DiroApplicationProfile::fromMap(merged);
}

platform::Task<std::vector<DiroResumeFolderEntry>> diroListResumeFolder(fs::path folder, std::size_t page) {
  auto listing = platform::runOnWorker([folder, page] { return listPage(folder, page); });
  co_return co_await std::move(listing);
}

}  // namespace diro::jobs
