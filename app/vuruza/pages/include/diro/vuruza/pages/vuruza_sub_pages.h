#pragma once

// The pages the Vuruza page opens, and the gate they open in:
//   - VuruzaPreferencesPage ("Your experiences"): area, radius, budget, spending limit,
//     currency and interests; its route answers new VuruzaPreferences, or nothing on back;
//   - VuruzaNotesPage ("Experience notes" / "Finish Experience"): its route answers the text as
//     typed;
//   - VuruzaOwnershipGate: shows its page while the account that opened Vuruza is signed in,
//     and "Your account changed. Reopen Vuruza to continue." from the moment it is not;
//   - vuruzaTabletWindow: on a tablet the content on the dashboard backdrop (in a surface for a
//     panel), on a phone the content alone, the same widget in both; it follows the tablet rule
//     once laid out in its window, and after every resize.

#include <diro/dashboard/dash_module_frame.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/signal.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/text_field.h>
#include <diro/vuruza/vuruza_records.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>

#include <functional>
#include <memory>
#include <vector>

namespace diro::vuruza {

inline constexpr const char* kVuruzaReopenAfterAccountChange = "Your account changed. Reopen Vuruza to continue.";


dashboard::DiroDashResponsiveChrome& vuruzaTabletWindow(Gtk::Widget& context, std::unique_ptr<Gtk::Widget> child,
                                                        bool panel);

// A choice or filter chip (style class "diro-chip"), keyed `key`. Managed.
Gtk::ToggleButton& vuruzaChip(const std::string& label, const std::string& key, bool selected);

// A sub-page's frame: the bar titled `title` for a width of 360 with the implied back, over the
// content in the panel form.
Gtk::Box& vuruzaSubPageFrame(Gtk::Widget& context, const std::string& title, std::unique_ptr<Gtk::Widget> content);

class VuruzaOwnershipGate : public Gtk::Box {
 public:
  VuruzaOwnershipGate(std::function<bool()> owned, platform::Listenable& auth, std::unique_ptr<Gtk::Widget> child);

 private:
  void follow();
  std::function<bool()> owned_;
  std::unique_ptr<Gtk::Widget> child_;
  bool gated_ = false;
  platform::Subscription authChanges_;
};

class VuruzaPreferencesPage : public Gtk::Box {
 public:
  explicit VuruzaPreferencesPage(const VuruzaPreferences& preferences);

 private:
  void rebuildInterests();
  void addOwnInterest();
  void save();

  platform::TextEditingController area_, radius_, spend_, currency_, search_, custom_;
  std::vector<std::string> interests_;
  std::string budget_;
  Gtk::Container* budgetRow_ = nullptr;
  Gtk::Label* count_ = nullptr;
  Gtk::Container* chips_ = nullptr;
  Gtk::Label* error_ = nullptr;
  platform::Subscription searchChanges_;
  // A chip is replaced after its own signal has run.
  ui::RebuildSoon rebuildSoon_{[this] { rebuildInterests(); }};
};

class VuruzaNotesPage : public Gtk::Box {
 public:
  VuruzaNotesPage(const std::string& notes, bool finish);

 private:
  platform::TextEditingController text_;
};

}  // namespace diro::vuruza
