#pragma once

// DiroVuruzaPage: the Vuruza app for the account it was opened for. Three modes of discovery
// ("Vuruza", "Switch It Up", "Vuruza Ultra"), four tabs (Discover, Consider, Commit, Memories)
// of lazily built cards, commit through the date and then the time picker, and the
// preferences and notes pages behind the ownership gate (VuruzaPageModel does the work).
//
//   auto* page = Gtk::make_managed<DiroVuruzaPage>(DiroVuruzaPage::Options{
//       .store = session->store(), .recommend = session->recommendCallback(), .openSource = open,
//       .owned = [&auth, uid] { return auth.uid() == uid; }, .auth = &auth, .session = session});
//
// vuruzaForegroundOf gives a session the window's lifecycle.

#include <diro/vuruza/pages/vuruza_page_model.h>

#include <diro/platform/signal.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>

namespace diro::vuruza {

VuruzaForeground vuruzaForegroundOf(ui::AppLifecycle& lifecycle);

// One card of the list: an experience, with its record on the saved tabs.
struct VuruzaCardItem {
  VuruzaExperience experience;
  std::optional<VuruzaRecord> record;
  bool saving = false;
  // The card's form: a dashboard surface on a tablet, the theme's card on a phone.
  bool tablet = false;
  bool operator==(const VuruzaCardItem&) const = default;
};

class DiroVuruzaPage : public Gtk::Box {
 public:
  struct Options {
    std::shared_ptr<VuruzaStore> store;
    VuruzaDiscover recommend;
    std::function<platform::Task<void>(std::string address)> openSource;
    std::function<bool()> owned;
    platform::Listenable* auth = nullptr;
    std::shared_ptr<VuruzaSession> session;
    std::function<bool()> sessionRefreshing;
    std::function<std::optional<std::string>()> sessionMessage;
    const platform::Clock* clock = nullptr;
  };

  explicit DiroVuruzaPage(Options options);
  ~DiroVuruzaPage() override;

  VuruzaPageModel& model() { return *model_; }
  // "2026-03-07 09:05 EST": the moment on the device's clock, with its zone's abbreviation.
  static std::string dateText(const VuruzaDateTime& moment);

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void rebuild();
  void rebuildHeader();
  std::unique_ptr<Gtk::Widget> card(const VuruzaCardItem& item);
  platform::Task<void> commit(VuruzaExperience experience);
  platform::Task<void> notes(VuruzaRecord record, bool finish);
  platform::Task<void> preferences();
  void open(std::string address);

  Options options_;
  std::unique_ptr<VuruzaPageModel> model_;
  ui::VectorListModel<VuruzaCardItem> cards_;
  Gtk::Box* barSlot_ = nullptr;
  Gtk::Box* bodySlot_ = nullptr;
  Gtk::Box* headerBox_ = nullptr;
  ui::ListView* list_ = nullptr;
  ui::TextField issueField_;
  Gtk::Box* dynamicHeader_ = nullptr;
  bool tablet_ = false;
  ui::AppLifecycle lifecycle_;
  platform::Subscription lifecycleChanges_;
  platform::Subscription modelChanges_;
  ui::RebuildSoon rebuildSoon_{[this] { rebuild(); }};
  platform::Lifetime lifetime_;
};

}  // namespace diro::vuruza
