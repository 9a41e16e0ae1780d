#pragma once

// DiroAreaCodeField: the area code input of the phone-number screens (key
// "diro-phone-area-code"): digits only, at most 4, a numeric keyboard, focused when shown; a
// tap outside it removes the focus (the window's FocusManager). Below a presentation scope it
// also shows its helper text and a character counter.

#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/entry.h>

#include <functional>
#include <string>

namespace diro::page_services {

class DiroAreaCodeField : public Gtk::Box {
 public:
  explicit DiroAreaCodeField(std::function<void(const std::string&)> onSubmitted);
  ~DiroAreaCodeField() override;

  Gtk::Entry& entry() { return field_.entry(); }
  ui::TextField& field() { return field_; }

 private:
  // Runs each time the field comes into a window (`shown`) or leaves it.
  void placeChanged(bool shown);

  ui::TextField field_;
  platform::Subscription anchoring_;
};

}  // namespace diro::page_services
