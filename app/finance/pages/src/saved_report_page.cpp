/*
 * Shows one saved report in a scroller inside the shared page scaffold, or a notice when its
 * account is no longer active. The constructor sets up the scroller once, and rebuild() then swaps
 * the scroller's content, first directly and later on each change the account's controller
 * announces.
 */
#include <diro/finance/pages/saved_report_page.h>

#include <diro/finance/pages/finance_frame.h>
#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/ui/keys.h>

#include <gtkmm/label.h>

namespace diro::finance {

namespace {

constexpr int kPadding = 16;

}  // namespace

SavedReportPage::SavedReportPage(VavEverizireDazore report, std::shared_ptr<ZuVaderezuzAccount> account,
                                 ZuVaderezuzOpenSource openSource)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      report_(std::move(report)),
      account_(std::move(account)),
      openSource_(std::move(openSource)) {
  ui::setKey(*this, "zu-vaderezuz-saved-report");
  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // The raw pointer is kept before ownership moves into the scaffold, since rebuild() needs the
  // scroller afterwards.
  scroller_ = scroller.get();

  pack_start(*Gtk::manage(zuVaderezuzScaffold(std::move(scroller)).release()), Gtk::PACK_EXPAND_WIDGET);

  rebuild();
  if (account_->controller()) {
    accountChanges_ = account_->controller()->listen([this] { rebuild(); });
  }
  show_all();
}

SavedReportPage::~SavedReportPage() = default;

void SavedReportPage::rebuild() {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_border_width(kPadding);
  if (account_->active()) {
    const platform::OrderedJson& name = zuVaderezuzMember(report_.evidence(), "name");
    // A name that is not a string is shown as its JSON text, because get<std::string>() would
    // throw on it.
    auto* title = Gtk::make_managed<Gtk::Label>("Saved ViVi Vizerivor Summary \u00B7 " +
                                                (name.is_string() ? name.get<std::string>() : name.dump()));
    title->set_xalign(0);
    title->set_line_wrap(true);
    title->get_style_context()->add_class("diro-title-large");
    column->pack_start(*title, Gtk::PACK_SHRINK);
    column->pack_start(*Gtk::make_managed<ZuVaderezuzReportBody>(report_, openSource_), Gtk::PACK_SHRINK);
  } else {
    auto* notice = Gtk::make_managed<Gtk::Label>("The signed-in account changed. Reopen ZuVaderezuz.");
    notice->set_xalign(0);
    notice->set_line_wrap(true);
    ui::setKey(*notice, "zu-vaderezuz-account-changed");
    column->pack_start(*notice, Gtk::PACK_SHRINK);
  }
  // The old column has to leave the scroller before the assignment below destroys it. On the first
  // run content_ is still null and there is nothing to remove.
  if (content_) scroller_->remove_with_viewport();
  content_ = std::move(column);
  scroller_->add(*content_);
  content_->show_all();
}

}  // namespace diro::finance
