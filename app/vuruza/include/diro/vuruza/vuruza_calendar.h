#pragma once

// VuruzaCalendar puts the steps of a committed experience into the device calendar: each step
// in the first free of its day's six slots, a step already there skipped, the file replaced
// atomically, and then the caller's own change persisted (onCommitted); when that fails, the
// calendar is put back. Additions to one calendar file run one at a time in call order, for
// every store of every user in the process.
//
// vuruzaReadFile and vuruzaAtomicWrite are the file steps the writer shares with the store.

#include <diro/platform/process.h>
#include <diro/platform/task.h>
#include <diro/vuruza/vuruza_date_time.h>
#include <diro/vuruza/vuruza_records.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace diro::vuruza {

// The whole UTF-8 text of a regular file, or none when nothing is there (a symbolic link is
// not followed). FileSystemError "Vuruza storage is not a regular file." for anything else;
// FormatError for bytes that are not UTF-8.
std::optional<std::string> vuruzaReadFile(const std::filesystem::path& file);

// Replaces `file` with `text` through "<file>.vuruza.tmp": created empty and owner-only,
// secured with chmod 600, written and flushed, and renamed over the file. `beforeRename` runs
// right before the rename with no wait in between, so a check of the file's current content
// there cannot be overtaken by another writer's save; it refuses by throwing. On any failure
// the temporary file is removed and the file keeps its old content. A leftover temporary file
// blocks every write ("Vuruza temporary storage is occupied.") until it is removed by hand.
platform::Task<void> vuruzaAtomicWrite(std::filesystem::path file, std::string text,
                                       const platform::ToolResolver* tools = nullptr,
                                       std::function<void()> beforeRename = {});

class VuruzaCalendar {
 public:
  // `tools` finds chmod (the application's resolver when none); it must outlive the calendar.
  explicit VuruzaCalendar(std::filesystem::path file,
                          const platform::ToolResolver* tools = nullptr);

  const std::filesystem::path& file() const { return file_; }
  const platform::ToolResolver* tools() const { return tools_; }

  // Adds the steps of `experience` starting at `date`, then waits for `onCommitted`. Fails with
  // the first error of either; when `onCommitted` fails, the calendar written here is restored
  // (or removed when there was none) unless it changed again meanwhile.
  platform::Task<void> add(VuruzaExperience experience, VuruzaDateTime date,
                           std::function<platform::Task<void>()> onCommitted) const;

 private:
  std::filesystem::path file_;
  const platform::ToolResolver* tools_;
};

}  // namespace diro::vuruza
