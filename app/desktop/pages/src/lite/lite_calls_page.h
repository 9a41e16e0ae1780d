#pragma once

// The calls page of the lite desktop: the own-number button, the four sections (the dial pad
// and three adapter notices), the current call's card, and over it all, during a call in
// progress, the edge handle or the in-call panel. Built once; `refresh` follows the state.

#include "lite/lite_desktop_state.h"
#include "lite/lite_views.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::sound {
class DiroInCallGlassPanel;
}

namespace diro::desktop::lite {

// The keypad's sizes for the height it is given.
struct KeypadLayout {
  bool compact = false;
  int rowGap = 10;
  int columnGap = 12;
  int keyHeight = 48;
  // The four rows do not fit: the keypad scrolls.
  bool scrolls = false;
};
KeypadLayout keypadLayout(int height, double textScale);

// The call action by stage: "ANSWER", "END CALL" or "CALL", and whether it ends a call.
struct CallAction {
  std::string label;
  bool endsCall = false;
};
CallAction callActionFor(const sound::DiroCallSnapshot& call);
// The card's heading by stage ("INCOMING CALL", …, "DIRO CALL").
std::string callHeadingFor(sound::DiroCallStage stage);

class CallsLitePage : public Gtk::Overlay {
 public:
  CallsLitePage(const Gtk::Widget& context, LiteDesktopState& state);
  ~CallsLitePage() override;
  void refresh();

 private:
  class Keypad;
  Gtk::Widget& buildDialPad();
  void refreshNumberButton();
  void refreshCallCard();
  void refreshAction();
  void refreshCover();
  void runAction();

  const Gtk::Widget& context_;
  LiteDesktopState& state_;
  LitePageShell* shell_ = nullptr;
  SegmentedBar* segments_ = nullptr;
  Gtk::Stack sections_;
  Gtk::Box cardSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box numberSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box noticeSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box actionSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::EventBox handle_;
  Glib::RefPtr<Gtk::GestureDrag> handleDrag_;
  double lastDragX_ = 0;
  std::unique_ptr<sound::DiroInCallGlassPanel> panel_;
  // What the slots last showed, so they are built again only when it changes.
  std::string numberShown_ = "-";
  std::string cardShown_ = "-";
  std::string actionShown_ = "-";
  std::optional<std::string> noticeShown_ = std::string("-");
  std::string backShown_;
};

}  // namespace diro::desktop::lite
