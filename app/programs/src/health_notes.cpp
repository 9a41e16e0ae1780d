/*
 * Keeps health notes in memory and merges editor results into them. saveHealthNote yields either a
 * trimmed note or the sentence to show, and apply then deletes, replaces or inserts by id.
 */
#include <diro/programs/health_notes.h>

#include <diro/programs/canonical_values.h>
#include <diro/programs/temple_team.h>

#include <algorithm>

namespace diro::programs {

std::variant<DiroHealthNote, std::string> saveHealthNote(const std::optional<DiroHealthNote>& edited,
                                                         const std::string& title, const std::string& content,
                                                         const platform::Clock& clock) {
  // An edited note keeps its id, which is how apply finds the entry to replace; its time is
  // renewed either way.
  DiroHealthNote note{edited ? edited->id : canonicalLocalId("health-note", clock), trimmedText(title),
                      trimmedText(content), clock.now()};
  if (note.title.empty() && note.content.empty()) return std::string(kHealthNoteEmpty);
  return note;
}

void DiroHealthNotes::load() { status_ = kStorageNotConnected; }

void DiroHealthNotes::apply(const std::optional<DiroHealthNote>& edited, const DiroHealthNoteEditorResult& result) {
  // Deletion wins over a note in the same result.
  if (result.deleted) {
    if (edited) std::erase_if(notes_, [&](const DiroHealthNote& note) { return note.id == edited->id; });
  } else if (result.note) {
    auto same = std::find_if(notes_.begin(), notes_.end(),
                             [&](const DiroHealthNote& note) { return note.id == result.note->id; });
    if (same != notes_.end()) {
      *same = *result.note;
    } else {
      notes_.insert(notes_.begin(), *result.note);
    }
    // Newest first; equal times keep their order, so a note just inserted at the front stays
    // ahead.
    std::stable_sort(notes_.begin(), notes_.end(),
                     [](const DiroHealthNote& a, const DiroHealthNote& b) { return a.updatedAt > b.updatedAt; });
  } else {
    return;
  }
  status_ = kSavedForSession;
}

}  // namespace diro::programs
