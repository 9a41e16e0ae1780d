#pragma once

// DiroTerminalScreen: the terminal app. The runner's login shell writes into a scrolling plain
// text transcript (no terminal emulation; the newest output is kept in view), and the command
// field under it sends one line at a time. The app bar interrupts the running command and
// clears the transcript. Opening the screen starts the shell; closing it ends the session
// (which every open terminal screen shares).
//
// Keys: "diro-terminal-interrupt", "diro-terminal-clear", "diro-terminal-transcript",
// "diro-terminal-input", "diro-terminal-send".

#include <diro/ui/rebuild_soon.h>
#include <diro/devices/diro_terminal.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/signal.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <string>

#include <memory>

namespace diro::ui {
class ColoredBox;
class FinishedButton;
}  // namespace diro::ui

namespace diro::devices {

class DiroTerminalScreen : public Gtk::Box {
 public:
  struct Dependencies {
    // The bridge to the runner's shell; the process-wide channel bridge when null.
    DiroTerminalBridge* bridge = nullptr;
  };

  DiroTerminalScreen() : DiroTerminalScreen(Dependencies()) {}
  explicit DiroTerminalScreen(Dependencies dependencies);
  ~DiroTerminalScreen() override;

  const DiroTerminalTranscript& transcript() const { return transcript_; }
  bool running() const { return running_; }
  // The text the transcript panel shows (the transcript, or its placeholder).
  std::string shownText() const;
  bool tabletForm() const { return tablet_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  platform::Task<void> startShell();
  platform::Task<void> writeLine(std::string line);
  void send();
  void onEvent(const DiroTerminalEvent& event);
  void clear();
  void showTranscript();
  void scrollToEnd();
  void applyLook();
  // The app bar lays its buttons out for the width it is made with: it is made again when the
  // usable width changes.
  void buildAppBar();

  DiroTerminalBridge& bridge_;
  platform::Subscription subscription_;
  platform::TextEditingController command_;
  DiroTerminalTranscript transcript_;
  bool running_ = false;
  bool tablet_ = false;

  // Managed widgets of the page, which the tablet frame may move between its forms.
  Gtk::Box* barSlot_ = nullptr;
  ui::FinishedButton* interrupt_ = nullptr;
  ui::FinishedButton* clear_ = nullptr;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  ui::ColoredBox* panel_ = nullptr;
  Gtk::Label* text_ = nullptr;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
  ui::RebuildSoon pendingLook_{[this] { applyLook(); }};
  ui::ScheduledStep pendingScroll_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::devices
