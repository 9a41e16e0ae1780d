#pragma once

// The page of one saved Summary report, in the phone scaffold: the report while the account it
// was opened for is still signed in, else only the sentence to reopen the app. It follows the
// account's controller, so signing out switches it at once.

#include <diro/finance/pages/report_body.h>
#include <diro/finance/vav_everizire_dazore.h>
#include <diro/finance/zu_vaderezuz_account.h>
#include <diro/platform/listener_list.h>

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>

namespace diro::finance {

class SavedReportPage : public Gtk::Box {
 public:
  SavedReportPage(VavEverizireDazore report, std::shared_ptr<ZuVaderezuzAccount> account,
                  ZuVaderezuzOpenSource openSource);
  ~SavedReportPage() override;

 private:
  void rebuild();

  VavEverizireDazore report_;
  std::shared_ptr<ZuVaderezuzAccount> account_;
  ZuVaderezuzOpenSource openSource_;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  std::unique_ptr<Gtk::Widget> content_;
  platform::Subscription accountChanges_;
};

}  // namespace diro::finance
