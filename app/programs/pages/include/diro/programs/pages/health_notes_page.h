#pragma once

// DiroHealthNotesPage: Zovadozuz's health notes, opened from the "healing" room: personal records
// with a title and free text, not medical advice (the page says so first). No storage is
// connected: the page starts empty each time, its notes are gone when it closes, and it says so.
// "New Health Note" and each note's card open the editor; what it gives back is applied only
// while this page is open.
//
// Keys: "health-notes-list", "health-notes-warning", "health-notes-new", "health-notes-status",
// "health-notes-empty", each note "health-note-<id>"; the editor "health-note-editor-list",
// "health-note-title", "health-note-content", "health-note-save", "health-note-delete".

#include <diro/platform/lifetime.h>
#include <diro/programs/health_notes.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>

namespace diro::programs {

class CanonicalPage;
class ProgramList;

class DiroHealthNotesPage : public Gtk::Box {
 public:
  static constexpr const char* kNotMedicalCare =
      "For urgent or serious symptoms, contact qualified medical or emergency services. Zovadozuz AI and these notes "
      "do not replace medical care.";

  DiroHealthNotesPage(std::function<void()> onBack, std::function<void()> onHome);
  ~DiroHealthNotesPage() override;

  const DiroHealthNotes& notes() const { return notes_; }

 private:
  void openEditor(std::optional<DiroHealthNote> note);
  void describe();

  std::function<void()> onHome_;
  DiroHealthNotes notes_;
  ProgramList* list_ = nullptr;
  std::unique_ptr<CanonicalPage> page_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::programs
