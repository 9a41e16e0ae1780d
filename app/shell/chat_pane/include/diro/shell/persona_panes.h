#pragma once

// DiroPersonaPanes: the dashboard's three persona chats, Living Kaelo, Living Word and Living
// God, switched by a row of three persona tabs. A pane is built on its first selection and then
// kept in a stack: switching hides and shows panes without rebuilding their conversations.
// Pressing another tab selects its pane and plays "navigation_switched"; pressing the selected
// one does nothing. The workspace places the tab row and the stack apart.
//
//   DiroPersonaPanes personas({.buildPane = [&](const DiroPersonaDestination& d) { return makePane(d); },
//                              .emitSound = [&](sound::DiroOsSoundEvent e) { home.emitOsSound(e); }});
//   workspace.setPanes(personas.panes());
//   workspace.setPersonaTabs(personas.tabs());

#include <diro/sound/os_sound_event.h>
#include <diro/ui/color.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>
#include <gtkmm/stack.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::shell {

// A persona the dashboard chats with.
struct DiroPersonaDestination {
  std::string id;
  std::string title;
  std::string label;
  ui::Argb color;
  std::string icon;  // a themed icon name
};

// kaelo, word, god, in this order.
const std::vector<DiroPersonaDestination>& diroPersonaDestinations();

class DiroPersonaPanes {
 public:
  static constexpr int kTabRowHeight = 58;

  struct Options {
    // Builds the pane of one persona; called once per persona, on its first selection.
    std::function<Gtk::Widget*(const DiroPersonaDestination&)> buildPane;
    // Plays an OS sound of the home (none: silent).
    std::function<void(sound::DiroOsSoundEvent)> emitSound;
  };
  // The selected persona's pane is built once the first frame that shows the stack is on
  // screen: the home's first frame does not wait for a chat pane (a composer, a list and their
  // icons).
  explicit DiroPersonaPanes(Options options);
  ~DiroPersonaPanes();
  DiroPersonaPanes(const DiroPersonaPanes&) = delete;
  DiroPersonaPanes& operator=(const DiroPersonaPanes&) = delete;

  Gtk::Widget& tabs() { return tabs_; }
  Gtk::Widget& panes() { return stack_; }

  // Selects a persona's pane (0..2): nothing for the selected one; else builds it when it has
  // never been shown, shows it and plays "navigation_switched".
  void select(int index);
  int selected() const { return selected_; }
  bool built(int index) const { return slots_.at(static_cast<std::size_t>(index)) != nullptr; }

 private:
  void rebuildTabs();
  void build(int index);
  void buildSelectedAfterFirstFrame();

  Options options_;
  int selected_ = 0;
  Gtk::Box tabs_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Stack stack_;
  std::array<Gtk::Widget*, 3> slots_{};
  sigc::connection firstMap_;
  ui::ScheduledStep afterFirstFrame_;
};

}  // namespace diro::shell
