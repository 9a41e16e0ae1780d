#pragma once

// DiroInCallGlassPanel: the frosted-glass panel that slides over the calls page during a
// connected call: a telephone keypad whose keys send keypad tones, a notes pad for writing
// during the call, and END CALL. It holds no call logic: the calls page gives it the other
// party, the tone sender, the note store and the close and hang-up actions. Closing saves the
// note first; a note that could not be saved keeps the panel open. Its sheet covers the right
// 93% of the width the page gives it; the page keeps the rest.

#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/platform/text_editing.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gestureswipe.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class FinishedButton;
class MultilineTextField;
}

namespace diro::sound {

class DiroInCallGlassPanel : public Gtk::EventBox {
 public:
  static constexpr double kDismissVelocity = 250;  // logical pixels per second, to the right
  static constexpr const char* kSaved = "Note saved on this PinePhone.";
  static constexpr const char* kNotSaved = "The note could not be saved. It is still here.";

  struct Inputs {
    std::string remote;
    std::function<void(const std::string& key)> onKey;
    std::function<platform::Task<void>(std::string note)> onSaveNote;
    std::function<void()> onClose;
    std::function<void()> onEndCall;
  };

  explicit DiroInCallGlassPanel(Inputs inputs);
  ~DiroInCallGlassPanel() override;

  // The system back action: never let through; it dismisses as the close button does.
  void back();

  bool notesOpen() const { return notesOpen_; }
  bool lighterGlass() const { return lighterGlass_; }
  bool saving() const { return saving_; }
  const std::optional<std::string>& status() const { return status_; }
  platform::TextEditingController& note() { return note_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  // A horizontal swipe that ended with this velocity (positive: to the right).
  void swipeEnded(double velocityX);
  Gtk::Widget& buildHeader();
  Gtk::Widget& buildKeypad();
  Gtk::Widget& buildNotes();
  void openNotes();
  void dismiss();
  void saveAndReturn();
  platform::Task<bool> saveNote();
  platform::Task<void> dismissNow();
  platform::Task<void> saveAndReturnNow();
  void showState();
  // The colours and shapes of the appearance the panel is shown in.
  void applyLook();
  bool awake() const;

  Inputs inputs_;
  platform::TextEditingController note_;
  bool notesOpen_ = false;
  bool lighterGlass_ = false;
  bool saving_ = false;
  std::optional<std::string> status_;

  Gtk::Box surface_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Stack body_;
  ui::FinishedButton* dismiss_ = nullptr;
  std::vector<ui::FinishedButton*> keys_;
  Gtk::Button* transparency_ = nullptr;
  Gtk::Button* saveButton_ = nullptr;
  Gtk::Label* saveLabel_ = nullptr;
  Gtk::Widget* saveIcon_ = nullptr;
  Gtk::Widget* saveLoader_ = nullptr;
  ui::MultilineTextField* noteField_ = nullptr;
  Gtk::Label statusLabel_;
  Glib::RefPtr<Gtk::GestureSwipe> swipe_;
  sigc::connection lookFollowsPage_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::sound
