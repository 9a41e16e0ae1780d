#pragma once

// DiroTempleTeamNotesPage: the counselor's or the guide's notebook, opened from their room. No
// notebook storage is connected: the page starts empty each time, its notes are gone when it
// closes, and it says so.
//
// Keys, with P the persona's id: "temple-team-P-notes-list", "temple-team-P-note-input",
// "temple-team-P-save-note", "temple-team-P-notes-status", "temple-team-P-notes-empty";
// each note "team-note-<id>" with its "team-note-<id>-delete".

#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/programs/temple_team.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>

namespace diro::programs {

class CanonicalPage;
class ProgramList;

class DiroTempleTeamNotesPage : public Gtk::Box {
 public:
  DiroTempleTeamNotesPage(const DiroTempleTeamPersona& persona, DiroTempleTeamNotebook notebook,
                          std::function<void()> onBack, std::function<void()> onHome);
  ~DiroTempleTeamNotesPage() override;

  const DiroTempleTeamNotes& notes() const { return notes_; }

 private:
  void add();
  void remove(const std::string& id);
  void describe();

  const DiroTempleTeamPersona& persona_;
  DiroTempleTeamNotes notes_;
  platform::TextEditingController input_;
  ProgramList* list_ = nullptr;
  std::unique_ptr<CanonicalPage> page_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::programs
