#pragma once

// "Save to Portfolio" under every listed asset and every Portfolio entry. What a button shows
// and does is kept in a ZuVaderezuzAssetSave that the page (or the Portfolio panel) holds per
// asset id, so a save in progress survives its row scrolling away or being built again; the
// button (ZuVaderezuzAssetActions) only shows that state and starts a save.
//
// A save writes for the account it started for only: after every wait it goes on while the
// state is alive, the account is still signed in, it still shows that account and no newer
// values (another account, another asset map, another status) arrived meanwhile.
//
//   auto& save = saves_[id];  // made once per id
//   save->update({.asset = assetMap, .status = "active", .account = account, .saved = inPortfolio,
//                 .onSaved = [this] { loadSaved(); }});
//   row.pack_start(*Gtk::make_managed<ZuVaderezuzAssetActions>(save));

#include <diro/finance/zu_vaderezuz_account.h>
#include <diro/finance/zu_vaderezuz_saved.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/lifetime.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::finance {

class ZuVaderezuzAssetSave : public platform::ChangeNotifier {
 public:
  using Message = std::function<void(const std::string&)>;

  struct Values {
    // The asset's data map; a new map (by identity) outdates a save in progress.
    std::shared_ptr<const OrderedJson> asset;
    std::string status;
    std::shared_ptr<ZuVaderezuzAccount> account;
    // The Portfolio holds an entry of this asset already.
    bool saved = false;
    std::function<void()> onSaved;
  };

  // `message` shows the save's sentences to the user.
  ZuVaderezuzAssetSave(Message message, ZuVaderezuzSavedDependencies store = {});
  ~ZuVaderezuzAssetSave() override;

  // Takes new values; another account, asset map or status ends a save in progress at once
  // (it neither reports nor reloads).
  void update(Values values);
  // Saves the asset into the Portfolio, unless one is being saved or the account is gone.
  void save();

  bool saving() const { return saving_; }
  bool saved() const { return values_.saved; }

 private:
  platform::Task<void> run();

  Message message_;
  ZuVaderezuzSavedDependencies store_;
  Values values_;
  bool saving_ = false;
  // One generation per save and per change of values.
  platform::Lifetime lifetime_;
};

// The button: a bookmark (filled when saved) and "Saving…", "In Portfolio" or "Save to
// Portfolio"; disabled while saving, and enabled when saved (saving again reports success).
class ZuVaderezuzAssetActions : public Gtk::Button {
 public:
  explicit ZuVaderezuzAssetActions(std::shared_ptr<ZuVaderezuzAssetSave> save);

 private:
  void show();
  std::shared_ptr<ZuVaderezuzAssetSave> save_;
  Gtk::Image icon_;
  Gtk::Label label_;
  platform::Subscription changes_;
};

}  // namespace diro::finance
