#pragma once

// DiroDashRouteFrame: the frame around every page the home opens: a top row with a home
// button, a temple button and a sign-in button, then the page.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>

namespace diro::dashboard {

class DiroDashRouteFrame : public Gtk::Box {
 public:
  DiroDashRouteFrame(std::function<void()> homeAction, std::function<void()> templeAction,
                     std::function<void()> accountAction, std::unique_ptr<Gtk::Widget> page);

  Gtk::Widget& page() { return *page_; }

 private:
  Gtk::Box bar_;
  Gtk::Button home_;
  Gtk::Button temple_;
  Gtk::Button account_;
  std::unique_ptr<Gtk::Widget> page_;
};

}  // namespace diro::dashboard
