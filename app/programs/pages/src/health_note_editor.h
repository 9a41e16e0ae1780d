#pragma once

// The health note editor: a title and the notes, pre-filled from the note being edited. "Save
// Note" pops it with the note saved now (a blank title and blank notes are refused with a
// passing message), "Delete Note" (only for an existing note) pops it with the deletion; back
// pops it without a result.

#include <diro/platform/text_editing.h>
#include <diro/programs/health_notes.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>

namespace diro::programs {

class CanonicalPage;
class ProgramList;

class HealthNoteEditorPage : public Gtk::Box {
 public:
  HealthNoteEditorPage(std::optional<DiroHealthNote> note, std::function<void()> onHome);
  ~HealthNoteEditorPage() override;

 private:
  void save();
  void describe();

  std::optional<DiroHealthNote> note_;
  platform::TextEditingController title_;
  platform::TextEditingController content_;
  ProgramList* list_ = nullptr;
  std::unique_ptr<CanonicalPage> page_;
};

}  // namespace diro::programs
