#pragma once

// DiroAreaCodeField: the area code input of the phone-number screens (key
// "diro-phone-area-code"): digits only, at most 4, focused when shown. Below a presentation
// scope it also shows its helper text and a character counter.

#include <diro/platform/listener_list.h>

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>

namespace diro::page_services {

class DiroAreaCodeField : public Gtk::Box {
 public:
  explicit DiroAreaCodeField(std::function<void(const std::string&)> onSubmitted);
  ~DiroAreaCodeField() override;

  Gtk::Entry& entry() { return entry_; }

 private:
  // Runs each time the field comes into a window (`window`) or leaves it (null).
  void placeChanged(Gtk::Window* window);
  void refreshCounter();

  std::function<void(const std::string&)> onSubmitted_;
  Gtk::Label label_;
  Gtk::Entry entry_;
  Gtk::Box footer_;
  Gtk::Label helper_;
  Gtk::Label counter_;
  bool filtering_ = false;
  sigc::connection outsideTap_;
  platform::Subscription anchoring_;
};

}  // namespace diro::page_services
