#pragma once

// DiroStorePage: ZizaVori, the store where the signed-in user spends Rings on Ring items. It
// shows the balance, the store's categories, the chosen category's items page by page (40 at a
// time, "More products" for the next) with a search inside the category, and a buy button on
// every item. Its store service is made once, bound to the user signed in when the page opened.
//
// Every full load supersedes the ones before it: a reply of an older load, or of a next page
// asked for under it, changes nothing. Search typing waits 350 ms after the last key before it
// loads. A cursor that does not move the listing on ends the paging with a sentence instead of
// looping; a product listed again on a later page is shown once, where it first stood, with the
// later data. A purchase shows its new balance at once and its confirmation stays through the
// reload that follows it. Requests in flight when the page closes are not cancelled; what they
// bring back is ignored.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/http.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/rings/store_service.h>
#include <diro/ui/list_model.h>
#include <diro/ui/network_picture.h>
#include <diro/ui/rebuild_soon.h>

#include <gdkmm/pixbuf.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace diro::ui {
class ListView;
class TextField;
}  // namespace diro::ui

namespace diro::rings::pages {

class DiroStoreRingBalance;
struct StoreTileValue;

struct DiroStorePageOptions {
  // The clock of the search pause.
  platform::Clock* clock = &platform::systemClock();
  // Where item pictures are fetched; null: the application's shared client.
  platform::HttpClient* images = nullptr;
};

class DiroStorePage : public Gtk::Box {
 public:
  static constexpr platform::Milliseconds kSearchPause{350};
  static constexpr const char* kRingAsset = "assets/ring/ring.png";

  explicit DiroStorePage(std::shared_ptr<accounts::DiroAuthController> auth, DiroStorePageOptions options = {});
  ~DiroStorePage() override;

  const std::optional<DiroStoreSnapshot>& snapshot() const { return snapshot_; }
  const std::optional<std::string>& message() const { return message_; }
  bool loading() const { return loading_; }
  const std::optional<std::string>& category() const { return category_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void load();
  platform::Task<void> fullLoad(bool keepMessage);
  platform::Task<void> loadMore();
  platform::Task<void> buy(DiroStoreItem item);
  void searchChanged();
  void chooseCategory(const std::string& name);
  std::string searchText() const;

  Gtk::Widget& buildScreen();
  void buildSearchField();
  void rebuild();
  void rebuildStrip();
  std::unique_ptr<Gtk::Widget> buildTile(int index);

  std::shared_ptr<accounts::DiroAuthController> auth_;
  DiroStorePageOptions options_;
  std::shared_ptr<DiroStoreService> service_;
  Glib::RefPtr<Gdk::Pixbuf> ring_;

  std::optional<DiroStoreSnapshot> snapshot_;
  std::optional<std::string> message_;
  bool loading_ = true;
  bool loadingMore_ = false;
  std::optional<std::string> purchasingProductId_;
  std::optional<std::string> category_;
  std::set<std::string> usedCursors_;
  platform::TextEditingController search_;
  platform::TimerHandle searchTimer_;
  bool tablet_ = false;

  ui::NetworkPictureCache pictures_;
  std::unique_ptr<ui::VectorListModel<StoreTileValue>> tiles_;
  Gtk::Button* refresh_ = nullptr;
  DiroStoreRingBalance* balance_ = nullptr;
  Gtk::Box stripSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box searchSlot_{Gtk::ORIENTATION_VERTICAL};
  ui::TextField* searchField_ = nullptr;
  Gtk::Label messageLine_;
  Gtk::Stack body_;
  Gtk::Label noItems_;
  Gtk::Button more_;
  std::vector<std::string> stripShows_;
  std::optional<std::string> stripChosen_;
  bool stripShown_ = false;
  bool stripTablet_ = false;
  ui::RebuildSoon restripSoon_{[this] { rebuildStrip(); }};

  // The page's own lifetime (closing ends every step) and the full loads' generations; last.
  platform::Lifetime loads_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::rings::pages
