#pragma once

// DiroInCallGlassPanel: the frosted-glass panel that slides over the calls page during a
// connected call: a telephone keypad whose keys send keypad tones, a notes pad for writing
// during the call, and END CALL. It holds no call logic: the calls page gives it the other
// party, the tone sender, the note store and the close and hang-up actions. Closing saves the
// note first; a note that could not be saved keeps the panel open.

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

namespace diro::ui {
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

  // A horizontal swipe that ended with this velocity (positive: to the right).
  void swipeEnded(double velocityX);
  // The system back action: never let through; it dismisses as the close button does.
  void back();

  bool notesOpen() const { return notesOpen_; }
  bool lighterGlass() const { return lighterGlass_; }
  bool saving() const { return saving_; }
  const std::optional<std::string>& status() const { return status_; }
  platform::TextEditingController& note() { return note_; }

 private:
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
  void applyGlass();
  bool awake() const;

  Inputs inputs_;
  platform::TextEditingController note_;
  bool notesOpen_ = false;
  bool lighterGlass_ = false;
  bool saving_ = false;
  std::optional<std::string> status_;

  Gtk::Box surface_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Stack body_;
  Gtk::Button* dismiss_ = nullptr;
  Gtk::Button* transparency_ = nullptr;
  Gtk::Button* saveButton_ = nullptr;
  Gtk::Label* saveLabel_ = nullptr;
  Gtk::Widget* saveIcon_ = nullptr;
  Gtk::Widget* saveLoader_ = nullptr;
  ui::MultilineTextField* noteField_ = nullptr;
  Gtk::Label statusLabel_;
  Glib::RefPtr<Gtk::GestureSwipe> swipe_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::sound
