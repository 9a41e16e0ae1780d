#pragma once

// A panel of the finance page: a card with an 18-pixel margin on a phone; on a tablet a flat,
// transparent card whose content sits in a dashboard surface (radius 24, margin 22). The
// content is kept across the switch, so its fields keep their text and focus.

#include <diro/dashboard/dash_module_frame.h>

#include <gtkmm/box.h>

#include <memory>

namespace diro::finance {

class FinancePanel : public Gtk::Box {
 public:
  enum class Form { panel, tabStrip };

  explicit FinancePanel(std::unique_ptr<Gtk::Widget> content, Form form = Form::panel);
  void setTablet(bool tablet);
  bool tablet() const { return tablet_; }

 private:
  Form form_;
  dashboard::DiroKeptForms forms_;
  bool tablet_ = false;
};

}  // namespace diro::finance
