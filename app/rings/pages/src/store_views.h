#pragma once

// The parts of the ZizaVori store page, each built from plain values: the Ring balance card,
// the category strip, one item's tile and the page shown when nothing could be loaded.

#include <diro/rings/store_service.h>
#include <diro/ui/network_picture.h>
#include <diro/ui/rebuild_soon.h>

#include <gdkmm/pixbuf.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::rings::pages {

// The ring picture, the label "YOUR RINGS" and the count in one row when the row fits (by the
// page's estimate at the user's text size), else the count on a line of its own under it,
// aligned to the end and scrollable sideways.
class DiroStoreRingBalance : public Gtk::Box {
 public:
  // `ring`: the packaged picture, none when it is missing (the card shows its texts).
  explicit DiroStoreRingBalance(Glib::RefPtr<Gdk::Pixbuf> ring);

  // The count to show, none before a snapshot ("Loading…" while loading, else "Unavailable").
  void show(std::optional<std::int64_t> ringCount, bool loading);
  // Whether the count is on a line of its own.
  bool countBelow() const { return below_; }

  // The estimate of the row's width: S24 x characters x 0.65 + S16 x 6 + 76.
  static double rowWidthEstimate(const std::string& count, double textScale);

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  bool wantsBelow(int width) const;
  void arrange();

  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Label count_;
  Gtk::ScrolledWindow belowScroller_;
  Gtk::Box belowLine_{Gtk::ORIENTATION_HORIZONTAL};
  std::string text_;
  bool below_ = false;
  ui::RebuildSoon arrangeSoon_{[this] { arrange(); }};
};

class DiroStoreCategories : public Gtk::Box {
 public:
  using OnSelected = std::function<void(const std::string&)>;
  // The names trimmed, empty ones and repeats dropped (the first kept); on a tablet the strip
  // sits on a dashboard surface.
  DiroStoreCategories(const std::vector<std::string>& categories, const std::optional<std::string>& chosen,
                      bool tablet, OnSelected onSelected);

  static std::vector<std::string> distinctNames(const std::vector<std::string>& categories);
};

struct StoreTileValue {
  DiroStoreItem item;
  std::int64_t ringCount = 0;
  bool purchasingThis = false;
  bool anyPurchaseRunning = false;
  bool operator==(const StoreTileValue&) const = default;
};

class StoreItemTile : public Gtk::Box {
 public:
  StoreItemTile(const StoreTileValue& value, ui::NetworkPictureCache& pictures, std::function<void()> onBuy);
};

// "RETRY ZIZAVORI" in the middle of the page.
class EmptyStore : public Gtk::Box {
 public:
  explicit EmptyStore(std::function<void()> onRetry);
};

}  // namespace diro::rings::pages
