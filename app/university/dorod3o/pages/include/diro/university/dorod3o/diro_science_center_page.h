#pragma once

// DiroScienceCenterPage: the launcher of the science experiences. Its one entry, Dorod 3O,
// makes a new client and session for the account signed in at that moment (a session ended
// from the start when nobody is) and pushes the Dorod 3O page, which owns them from then on,
// on the nearest navigator (a new tab under the tab host).
//
//   auto page = std::make_unique<DiroScienceCenterPage>(auth);
//
// Keys: "science-center", "science-center-heading", "science-center-dorod3o".

#include <diro/accounts/diro_auth_controller.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/university/dorod3o/dorod3o_page.h>
#include <diro/university/dorod3o/dorod3o_session.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>

namespace diro::university {

class DiroScienceCenterPage : public Gtk::Box {
 public:
  struct Options {
    // What each new client runs on and where it reaches the Brain (the production Brain over
    // plain clients when left out).
    Dorod3oClient::Dependencies clientDependencies;
    std::string origin;
    // What each Dorod 3O page runs on.
    Dorod3oPage::Options page;
  };

  explicit DiroScienceCenterPage(std::shared_ptr<accounts::DiroAuthController> auth);
  DiroScienceCenterPage(std::shared_ptr<accounts::DiroAuthController> auth, Options options);

  // Whether the wide form (more spacing, the larger heading) is shown.
  bool wide() const { return wide_; }

 private:
  void openDorod3o();
  void restyle();

  std::shared_ptr<accounts::DiroAuthController> auth_;
  Options options_;
  bool wide_ = false;
  Gtk::Box* column_ = nullptr;
  Gtk::Label* heading_ = nullptr;
  ui::RebuildSoon restyleSoon_{[this] { restyle(); }};
};

}  // namespace diro::university
