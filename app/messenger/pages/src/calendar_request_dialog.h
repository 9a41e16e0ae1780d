#pragma once

// The request of an appointment in one of a friend's six slots, or a calendar message for a
// day (no slot): the appointment's name, its time and a message. Shown as a modal dialog; it
// closes with the map {"title", "time", "message"} as typed, or with nothing when cancelled.
// While the collaboration stops being current the fields empty and sending is refused.

#include <diro/messenger/social_collaboration.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/route_result.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::messenger {

class CalendarRequestDialog : public Gtk::Box {
 public:
  CalendarRequestDialog(std::shared_ptr<DiroSocialCollaboration> collaboration, std::optional<int> slot);

  // Shows the dialog over `context`'s window.
  static ui::RouteResult show(const Gtk::Widget& context, std::shared_ptr<DiroSocialCollaboration> collaboration,
                              std::optional<int> slot);

 private:
  void send(Gtk::Button& button);
  void onModelChanged();
  void showError();

  std::shared_ptr<DiroSocialCollaboration> collaboration_;
  std::optional<int> slot_;
  platform::TextEditingController title_;
  platform::TextEditingController time_;
  platform::TextEditingController message_;
  std::optional<std::string> error_;
  Gtk::Label* errorLine_ = nullptr;
  Gtk::Button* sendButton_ = nullptr;
  platform::Subscription modelListener_;
};

}  // namespace diro::messenger
