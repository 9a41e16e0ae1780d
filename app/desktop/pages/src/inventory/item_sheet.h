#pragma once

// The item information sheet: the item as listed at once, its fresh record as soon as it
// arrives, a thumbnail from an https address, and the details. A failed load offers
// "Try again"; a sheet whose account is no longer signed in shows nothing and closes.

#include <diro/desktop/lite_inventory.h>
#include <diro/platform/http.h>
#include <diro/platform/lifetime.h>

#include <gtkmm/box.h>
#include <gtkmm/image.h>

#include <functional>
#include <optional>
#include <string>

namespace diro::desktop::inventory {

class ItemSheet : public Gtk::Box {
 public:
  struct Account {
    // Holds while the page is open and bound to the account the sheet was opened for.
    platform::LifetimeTicket ticket;
    std::function<std::optional<std::string>()> currentUid;
    bool holds() const;
  };
  ItemSheet(DiroInventoryRecord record, std::function<platform::Task<DiroInventoryRecord>(DiroInventoryRecord)> loadItem,
            Account account, platform::HttpClient& images);
  ~ItemSheet() override;

  // Starts the item's load (again).
  void startLoad();

 private:
  enum class Load { running, failed, done };
  platform::Task<void> loadItem();
  platform::Task<void> loadThumbnail(std::string url);
  void rebuild();

  DiroInventoryRecord record_;
  std::function<platform::Task<DiroInventoryRecord>(DiroInventoryRecord)> load_;
  Account account_;
  platform::HttpClient& images_;
  Load state_ = Load::running;
  std::string thumbnailFor_;
  Glib::RefPtr<Gdk::Pixbuf> thumbnail_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 10};
  bool closing_ = false;
  platform::Lifetime loads_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::desktop::inventory
