#pragma once

// The frame of the Dirav dialogs: a title, a scrolling body at most 420 pixels wide, the
// message line 12 pixels below it and a row of actions. The dialog builds body and actions
// again (build) whenever its state changes; rebuildSoon does so after the current event, so
// that a button is never taken away inside its own click.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/label.h>

#include <optional>
#include <string>

namespace diro::protection::pages {

class DiravDialogFrame : public Gtk::Box {
 public:
  DiravDialogFrame(const std::string& title, const std::string& key);

 protected:
  virtual void build() = 0;
  void rebuildSoon();

  Gtk::Box& body() { return *body_; }
  void clearBody();
  void setKeyOfBody(const std::string& key);
  void setTitle(const std::string& title);
  void showMessage(const std::optional<std::string>& message);
  Gtk::Button& addAction(const std::string& label, const std::string& key, const char* styleClass);

 private:
  Gtk::Label* title_ = nullptr;
  Gtk::Box* body_ = nullptr;
  Gtk::Label* message_ = nullptr;
  Gtk::ButtonBox* actions_ = nullptr;
  bool rebuildPending_ = false;
};

}  // namespace diro::protection::pages
