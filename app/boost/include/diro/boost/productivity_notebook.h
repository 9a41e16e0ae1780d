#pragma once

// The productivity notebook: short notes that tools keep for the user, all in one strict JSON
// file ($HOME/.local/share/diro/productivity_notes.json), each tagged with the tool that wrote
// it. Every value is checked on the way in and on the way out; a file that does not match the
// format exactly is refused whole, never repaired; every write replaces the file atomically,
// owner-only, one write of a file at a time across the process.
//
//   auto notebook = DiroProductivityNotebookStore::onDevice();
//   DiroProductivityNote note = co_await notebook.save("boost-3d", title, report);
//   std::vector<DiroProductivityNote> mine = co_await notebook.load("boost-3d");

#include <diro/platform/iso_time.h>
#include <diro/platform/json.h>
#include <diro/platform/process.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace diro::boost {

struct DiroProductivityNote {
  std::string id;
  std::string toolId;
  std::string title;
  std::string text;
  platform::UtcTime createdAt{};

  bool operator==(const DiroProductivityNote&) const = default;

  // {"id", "toolId", "title", "text", "createdAt"} with trimmed values and the time in UTC;
  // FormatError "Invalid <what>." for a value out of its limits.
  platform::OrderedJson toJson() const;
  // FormatError "Invalid productivity note.", "Invalid productivity date." or the limit's
  // sentence. A time without a zone is local time.
  static DiroProductivityNote fromJson(const platform::OrderedJson& value);
};

// A write that could not be made safe or complete; the notebook file stays as it was.
class DiroProductivityNotebookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DiroProductivityNotebookDependencies {
  // Nothing: the system clock. Must outlive the store.
  platform::Clock* clock = nullptr;
  // Where "chmod" is found; nothing: the application's resolver. Must outlive the store.
  const platform::ToolResolver* tools = nullptr;
  // The process's resident memory in bytes (part of a note's id); nothing: /proc/self/statm.
  std::function<std::uint64_t()> residentBytes;
};

class DiroProductivityNotebookStore {
 public:
  // StateError "An absolute HOME is required for Productivity notes." without one. Reads
  // nothing yet.
  static DiroProductivityNotebookStore onDevice(DiroProductivityNotebookDependencies dependencies = {});

  // Adds a note (behind the file's earlier writes) and answers it.
  platform::Task<DiroProductivityNote> save(std::string toolId, std::string title,
                                            std::string text) const;
  // One tool's notes, newest first.
  platform::Task<std::vector<DiroProductivityNote>> load(std::string toolId) const;
  platform::Task<std::vector<DiroProductivityNote>> loadAll() const;
  // Removes the note with that id (behind the file's earlier writes); an unknown id leaves the
  // file untouched. ("delete" is a reserved word in C++.)
  platform::Task<void> deleteNote(std::string id) const;

  const std::filesystem::path& file() const { return file_; }

 private:
  DiroProductivityNotebookStore(std::filesystem::path file,
                                DiroProductivityNotebookDependencies dependencies);
  platform::Task<DiroProductivityNote> saveInTurn(std::string toolId, std::string title,
                                                  std::string text) const;
  platform::Task<void> deleteInTurn(std::string id) const;
  platform::Task<void> write(std::vector<DiroProductivityNote> notes) const;

  std::filesystem::path file_;
  DiroProductivityNotebookDependencies dependencies_;
};

}  // namespace diro::boost
