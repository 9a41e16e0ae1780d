#pragma once

// DiroTempleTeamRoom: the profile programs "counselor", "guide" and "healing", a room with one
// persona of the Temple Team. No assistant is connected: the persona greets, the user's
// messages stay in the room while it is open, no reply is made up and the room says so after
// every message. "The Story" opens the persona's story; "Notebook" (the counselor's or the
// guide's notebook) or, for Zovadozuz, "Health Notes" opens the persona's notes, empty each time.
//
// Keys, with P the persona's id: "temple-team-P-body", "temple-team-P-list",
// "temple-team-P-story", "temple-team-P-notes", "temple-team-P-message-<n>" (the greeting is 0),
// "temple-team-P-status", "temple-team-P-input", "temple-team-P-send"; the story page
// "temple-team-P-story-list".

#include <diro/platform/text_editing.h>
#include <diro/programs/canonical_adapters.h>
#include <diro/programs/temple_team.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>

namespace diro::programs {

class CanonicalPage;
class ProgramList;

class DiroTempleTeamRoom : public Gtk::Box {
 public:
  // The room reads no slot of the record.
  DiroTempleTeamRoom(const DiroTempleTeamPersona& persona, std::function<void()> onBack, std::function<void()> onHome,
                     DiroCanonicalProfileAdapters adapters);
  ~DiroTempleTeamRoom() override;

  const DiroTempleTeamConversation& conversation() const { return conversation_; }

 private:
  void send();
  void openProfile();
  void openNotebook();
  void describe();

  DiroTempleTeamConversation conversation_;
  std::function<void()> onHome_;
  platform::TextEditingController input_;
  ProgramList* list_ = nullptr;
  std::unique_ptr<CanonicalPage> page_;
};

}  // namespace diro::programs
