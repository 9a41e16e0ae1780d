/*
 * Saves one asset to the signed-in account's Portfolio on this device and shows the progress on a
 * button. The save state holds the current values and runs the save as a task; a button only calls
 * save() and redraws itself when the state notifies its listeners. A button shares ownership of
 * the state, so the state can outlast it. Each run works on its own copies and checks before it
 * reports anything that its values are still the current ones.
 */
#include <diro/finance/pages/asset_actions.h>

#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/platform/errors.h>

#include <gtkmm/box.h>

namespace diro::finance {

ZuVaderezuzAssetSave::ZuVaderezuzAssetSave(Message message, ZuVaderezuzSavedDependencies store)
    : message_(std::move(message)), store_(store) {}

ZuVaderezuzAssetSave::~ZuVaderezuzAssetSave() { lifetime_.end(); }

void ZuVaderezuzAssetSave::update(Values values) {
  // A running save belongs to the old values, so its ticket is ended. saving_ has to be cleared
  // here, because an outdated run() leaves it alone. A change of onSaved alone interrupts nothing.
  if (values.account != values_.account || values.asset != values_.asset || values.status != values_.status) {
    lifetime_.nextGeneration();
    saving_ = false;
  }
  values_ = std::move(values);
  notifyListeners();
}

void ZuVaderezuzAssetSave::save() {
  if (saving_) return;
  if (!values_.account || !values_.account->active()) {
    message_("Sign in and reopen ZuVaderezuz to save or request an assessment.");
    return;
  }
  lifetime_.spawn(run(), "Saving an asset to the Portfolio");
}

// Account, asset and status are copied before the first wait, since update() may replace values_
// while the store is working. The ticket is taken after nextGeneration(), or it would be outdated
// from the start.
platform::Task<void> ZuVaderezuzAssetSave::run() {
  std::shared_ptr<ZuVaderezuzAccount> account = values_.account;
  OrderedJson copy = zuVaderezuzCopy(values_.asset ? *values_.asset : OrderedJson::object());
  std::string status = values_.status;
  lifetime_.nextGeneration();
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The ticket holds only while this state lives, so its values are read only then.
  auto stillCurrent = [ticket, account, self = this] {
    return ticket.holds() && account->active() && self->values_.account == account;
  };
  saving_ = true;
  notifyListeners();

  bool failed = false;
  try {
    auto opening = ZuVaderezuzSaved::open(account->uid(), store_);
    std::shared_ptr<ZuVaderezuzSaved> saved = co_await std::move(opening);
    if (stillCurrent()) {
      auto saving = saved->save(std::move(copy), std::move(status), stillCurrent);
      co_await std::move(saving);
      if (stillCurrent()) {
        // The reload may hand this state new values: both are taken before it runs.
        std::function<void()> onSaved = values_.onSaved;
        Message message = message_;
        if (onSaved) onSaved();
        message("Asset saved to Portfolio on this device.");
      }
    }
  } catch (const platform::OperationCancelled&) {
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  if (failed && stillCurrent()) {
    message_("Unable to save this asset. Your existing Portfolio is retained.");
  }
  // onSaved() or an update() during the wait may have ended this generation; saving_ then belongs
  // to the newer values.
  if (!ticket.holds()) co_return;
  saving_ = false;
  notifyListeners();
}

ZuVaderezuzAssetActions::ZuVaderezuzAssetActions(std::shared_ptr<ZuVaderezuzAssetSave> save)
    : save_(std::move(save)) {
  get_style_context()->add_class("diro-text");
  set_halign(Gtk::ALIGN_START);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->pack_start(icon_, Gtk::PACK_SHRINK);
  row->pack_start(label_, Gtk::PACK_SHRINK);
  add(*row);
  signal_clicked().connect([this] { save_->save(); });
  changes_ = save_->listen([this] { show(); });
  show();
  show_all_children();
}

// Saving goes before saved: an asset already in the Portfolio that is saved again reads "Saving…"
// beside the saved icon.
void ZuVaderezuzAssetActions::show() {
  icon_.set_from_icon_name(save_->saved() ? "user-bookmarks-symbolic" : "bookmark-new-symbolic",
                           Gtk::ICON_SIZE_BUTTON);
  label_.set_text(save_->saving() ? "Saving\u2026" : save_->saved() ? "In Portfolio" : "Save to Portfolio");
  set_sensitive(!save_->saving());
}

}  // namespace diro::finance
