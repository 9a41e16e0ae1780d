#pragma once

// DiroDashRouteFrame: the frame around every page the home opens: a slim row inside the top
// and side safe areas with a button back to the dashboard ("dash-route-home"), one to the
// temple suite and an icon button to sign in, then the page filling the rest. Its background
// is the presentation's route-frame colour.

#include <diro/dashboard/dash_backdrop.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>

namespace diro::dashboard {

class DiroDashRouteFrame : public Gtk::Box {
 public:
  // An empty callback leaves its button disabled.
  DiroDashRouteFrame(std::function<void()> onHome, std::function<void()> onTemple,
                     std::function<void()> onSignIn, std::unique_ptr<Gtk::Widget> child);

  Gtk::Widget& page() { return *page_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_hierarchy_changed(Gtk::Widget* previous) override;

 private:
  void applySafeArea();

  Gtk::Box bar_;
  Gtk::Button home_;
  Gtk::Button temple_;
  Gtk::Button signIn_;
  std::unique_ptr<Gtk::Widget> page_;
  DiroDashMaterialWatch watch_{*this};
};

}  // namespace diro::dashboard
