#pragma once

// Zovadozuz's health notes without their screens: personal records with a title and free text,
// not medical advice. No storage is connected, so the notes live only while their page is open.

#include <diro/platform/timer.h>

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace diro::programs {

struct DiroHealthNote {
  // A new note's is "health-note-" + microseconds; an edited note keeps its own.
  std::string id;
  // Both trimmed; one may be empty, not both.
  std::string title;
  std::string content;
  std::chrono::system_clock::time_point updatedAt;

  // The title, or "Untitled".
  std::string shownTitle() const { return title.empty() ? "Untitled" : title; }
  bool operator==(const DiroHealthNote&) const = default;
};

// What the editor gives back: a saved note, or the deletion of the edited one.
struct DiroHealthNoteEditorResult {
  bool deleted = false;
  std::optional<DiroHealthNote> note;
};

inline constexpr const char* kHealthNoteEmpty = "Write a title or note before saving.";

// The editor's save: the note with the trimmed fields, saved now (keeping the id of `edited`,
// else a new one), or kHealthNoteEmpty when both fields are blank.
std::variant<DiroHealthNote, std::string> saveHealthNote(const std::optional<DiroHealthNote>& edited,
                                                         const std::string& title, const std::string& content,
                                                         const platform::Clock& clock = platform::systemClock());

// One open notes page's notes, newest first, and its status.
class DiroHealthNotes {
 public:
  static constexpr const char* kStorageNotConnected =
      "Health-note storage is not connected. Notes remain in this session only.";
  static constexpr const char* kSavedForSession = "Health note saved for this session only; storage is not connected.";

  const std::vector<DiroHealthNote>& notes() const { return notes_; }
  const std::optional<std::string>& status() const { return status_; }

  void load();
  // The editor's answer about `edited` (none for a new note): a deletion removes the note, a
  // save replaces it in place or adds it, and the notes are ordered newest first again.
  void apply(const std::optional<DiroHealthNote>& edited, const DiroHealthNoteEditorResult& result);

 private:
  std::vector<DiroHealthNote> notes_;
  std::optional<std::string> status_;
};

}  // namespace diro::programs
