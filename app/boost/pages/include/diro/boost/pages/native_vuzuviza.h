#pragma once

// DiroNativeVuzuviza: an on-screen keyboard that writes into a workspace of its own inside the
// application, with large keys in five layouts (letters, numbers, signs, emoji, piano notes) or
// a swipe pad. It never types into another application: handing the text to a field and turning
// a swipe path into a word need a host-input adapter and a swipe decoder, neither of which this
// system has, so both answer with one sentence and keep the text where it is.
//
// The workspace is a read-only field (its text can be selected and copied; focusing it asks for
// no on-screen keyboard); only the Vuzuviza's own keys change it. Everything is lost when the
// page closes: it reopens empty, on the letters, in tap mode.

#include <diro/boost/native_adapters.h>
#include <diro/boost/vuzuviza_keys.h>
#include <diro/platform/signal.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/pointer_events.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::boost {

class NativePage;
struct NativeLook;

class DiroNativeVuzuviza : public Gtk::Box {
 public:
  DiroNativeVuzuviza(std::function<void()> onBack, std::function<void()> onHome,
                     DiroNativeBoostMissionInputAdapters adapters);
  ~DiroNativeVuzuviza() override;

  DiroNativeVuzuvizaLayout layout() const { return layout_; }
  DiroNativeVuzuvizaMode mode() const { return mode_; }
  const DiroVuzuvizaWorkspace& workspace() const { return workspace_; }
  // The points of the swipe path being drawn (none between paths).
  const std::vector<std::pair<double, double>>& swipePoints() const { return swipePoints_; }

 private:
  void show();
  void type(const std::string& text);
  void backspace();
  void clear();
  void commit();
  void chooseLayout(DiroNativeVuzuvizaLayout layout);
  void chooseMode(DiroNativeVuzuvizaMode mode);
  void showText();
  void setStatus(std::optional<std::string> status);
  std::unique_ptr<Gtk::Widget> layoutChips(const NativeLook& look);
  std::unique_ptr<Gtk::Widget> modeSwitch(const NativeLook& look);
  std::unique_ptr<Gtk::Widget> keyGrid(const NativeLook& look);
  std::unique_ptr<Gtk::Widget> swipePad(const NativeLook& look);
  void onPadPointer(Gtk::Widget& pad, const ui::PointerEvent& event);

  std::function<void()> onBack_;
  std::function<void()> onHome_;
  DiroNativeBoostMissionInputAdapters adapters_;
  DiroNativeVuzuvizaLayout layout_ = DiroNativeVuzuvizaLayout::alpha;
  DiroNativeVuzuvizaMode mode_ = DiroNativeVuzuvizaMode::tap;
  DiroVuzuvizaWorkspace workspace_;
  platform::TextEditingController display_;
  std::optional<std::string> status_;

  // The finger or button on the pad, from its press to its release; a path starts only once
  // it has moved past the slop, so a tap draws none.
  std::optional<ui::PointerId> padPointer_;
  bool padTouch_ = false;
  double padDownX_ = 0, padDownY_ = 0;
  bool pathStarted_ = false;
  std::vector<std::pair<double, double>> swipePoints_;
  platform::Subscription padPointers_;

  NativePage* page_ = nullptr;
};

}  // namespace diro::boost
