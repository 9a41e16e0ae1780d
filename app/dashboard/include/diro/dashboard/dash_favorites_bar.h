#pragma once

// DiroDashFavoritesBar: the strip along the bottom of the dashboard with up to eight shortcuts
// to destinations of the launcher catalogue. "Faves" opens a dialog of the eight slots, where
// each is filled from a searchable picker or cleared; the choice is kept by the
// DiroDashFavoritesStore and restored when the bar is created. Pressing a filled slot opens its
// destination through `onOpen`.
//
// Only destinations with an id, enabled, and not "social/section/more" are offered (a later
// one of the same id replaces an earlier one in its place). At most one write and one opening
// run at a time; no opening starts while a write runs.
//
// When the first load fails the bar keeps its empty slots, and the first assignment reads the
// store again before it writes, so the stored favourites are never written over with empty
// slots: when that read fails too nothing is written.

#include <diro/dashboard/dash_favorites_store.h>
#include <diro/page_services/ring_press_destination.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::dashboard {

using DiroDashFavoriteOpener = std::function<platform::Task<void>(std::string destinationId)>;

// The offered destinations, in order, by id.
std::vector<page_services::DiroRingPressDestination> diroDashOfferedDestinations(
    const std::vector<page_services::DiroRingPressDestination>& destinations);
// Whether a destination matches a picker query (already trimmed and lower-cased): every
// whitespace-separated piece of it is found in the title, category, description and keywords.
bool diroDashFavoriteMatches(const page_services::DiroRingPressDestination& destination,
                             const std::string& query);

class DiroDashFavoritesBar : public Gtk::Box {
 public:
  DiroDashFavoritesBar(std::vector<page_services::DiroRingPressDestination> destinations,
                       DiroDashFavoriteOpener onOpen, const DiroDashFavoritesStore& store);
  ~DiroDashFavoritesBar() override;

  // A new list of destinations: slots whose destination is no longer offered become empty
  // (the store is not written).
  void setDestinations(std::vector<page_services::DiroRingPressDestination> destinations);

  // Puts `id` (none: clears) into a slot and writes it; answers whether the change was
  // written. Answers false at once while another change is being written or for an id that
  // is not offered.
  platform::Task<bool> assign(int slot, std::optional<std::string> id);

  const DiroDashFavoriteSlots& slots() const { return slots_; }
  bool loaded() const { return loaded_; }
  bool saving() const { return saving_; }
  bool opening() const { return opening_; }

 private:
  class ManageDialog;
  class Picker;

  std::vector<page_services::DiroRingPressDestination> offered() const;
  const page_services::DiroRingPressDestination* destinationFor(const std::optional<std::string>& id) const;
  std::set<std::string> offeredIds() const;
  void keepOfferedSlots(DiroDashFavoriteSlots& slots) const;
  platform::Task<void> load();
  platform::Task<void> activate(int slot);
  platform::Task<void> manage();
  platform::Task<void> pick(int slot);
  void showError(const std::string& message);
  void rebuild();
  void applyLook();
  void layoutSlots();

  std::vector<page_services::DiroRingPressDestination> destinations_;
  DiroDashFavoriteOpener onOpen_;
  const DiroDashFavoritesStore& store_;
  DiroDashFavoriteSlots slots_;
  bool loaded_ = false;
  bool loadFailed_ = false;
  bool saving_ = false;
  bool opening_ = false;
  int loadGeneration_ = 0;
  ManageDialog* dialog_ = nullptr;  // the open management dialog, if any

  Gtk::Button faves_;
  Gtk::ScrolledWindow area_;
  Gtk::Box slotRow_{Gtk::ORIENTATION_HORIZONTAL};
  std::vector<std::unique_ptr<Gtk::Button>> slotButtons_;
  int slotWidth_ = 160;
  // Never inside the handler of a button that the rebuild replaces.
  ui::RebuildSoon rebuildSoon_{[this] { rebuild(); }};
  ui::RebuildSoon relayout_{[this] { layoutSlots(); }, Glib::PRIORITY_DEFAULT_IDLE};
  platform::Subscription anchoring_;
  platform::Subscription presentation_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::dashboard
