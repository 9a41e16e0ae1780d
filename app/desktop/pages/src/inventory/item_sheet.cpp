/*
 * Shows one inventory item in a sheet and replaces the listed record with a freshly loaded one.
 * Loading and drawing are separate: the coroutines change the record, load state or thumbnail,
 * then call rebuild(), which empties the column and fills it again from those fields. rebuild()
 * also starts the thumbnail download and closes the sheet when the account no longer holds. Two
 * lifetimes keep the work apart, so trying the item again makes an older item load stale without
 * touching a thumbnail on its way.
 */
#include "item_sheet.h"

#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>
#include <diro/ui/navigator.h>
#include <diro/ui/scheduling.h>

#include <gdkmm/pixbufloader.h>
#include <gtkmm/button.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::desktop::inventory {
namespace {

constexpr int kThumbnailHeight = 180;

Gtk::Label& keyedLabel(const std::string& text, const char* style, const char* key) {
  Gtk::Label& label = ui::wrappingLabel(text, style);
  ui::setKey(label, key);
  return label;
}

// The picture fitted inside a box `kThumbnailHeight` high and at most `width` wide.
Glib::RefPtr<Gdk::Pixbuf> fitted(const Glib::RefPtr<Gdk::Pixbuf>& picture, int width) {
  // The smaller ratio wins so that both limits are kept: 400 by 720 with a width of 320 gives
  // min(0.25, 0.8), hence 100 by 180. Smaller pictures are enlarged by the same rule. Both
  // dimensions must be above zero, which the caller checks.
  const double scale = std::min(static_cast<double>(kThumbnailHeight) / picture->get_height(),
                                static_cast<double>(width) / picture->get_width());
  // A very flat or narrow picture could round down to 0 pixels: 4000 by 2 at a scale of 0.08 has a
  // height of 0.16, which is raised to 1.
  return picture->scale_simple(std::max(1, static_cast<int>(picture->get_width() * scale)),
                               std::max(1, static_cast<int>(picture->get_height() * scale)), Gdk::INTERP_BILINEAR);
}

}  // namespace

// The ticket alone is not enough: the user id is asked for again, so a switch of account is
// noticed even before the page has retired the ticket. A missing `currentUid` counts as signed
// out.
bool ItemSheet::Account::holds() const {
  if (!ticket.holds() || ticket.userId().empty()) return false;
  const std::optional<std::string> now = currentUid ? currentUid() : std::nullopt;
  return now && *now == ticket.userId();
}

ItemSheet::ItemSheet(DiroInventoryRecord record,
                     std::function<platform::Task<DiroInventoryRecord>(DiroInventoryRecord)> loadItem, Account account,
                     platform::HttpClient& images)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      record_(std::move(record)),
      load_(std::move(loadItem)),
      account_(std::move(account)),
      images_(images) {
  ui::setKey(*this, "inventory-item-sheet-content");
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_propagate_natural_height(true);
  column_.set_border_width(20);
  scroller->add(column_);
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  startLoad();
}

ItemSheet::~ItemSheet() = default;

// Without a valid account rebuild() is still called, because it is what clears and closes the
// sheet. Otherwise the new generation comes before the spawn, so the new load takes a current
// ticket and a slower earlier one cannot overwrite its result.
void ItemSheet::startLoad() {
  if (!account_.holds()) {
    rebuild();
    return;
  }
  loads_.nextGeneration();
  state_ = Load::running;
  rebuild();
  loads_.spawn(loadItem(), "Loading an inventory item");
}

platform::Task<void> ItemSheet::loadItem() {
  platform::LifetimeTicket ticket = loads_.ticket();
  // Copied into the coroutine's frame, like the ticket, so the account can be tested after the
  // wait without reading the sheet's members.
  Account account = account_;
  try {
    if (!account.holds()) throw StateError("Inventory account changed.");
    platform::Task<DiroInventoryRecord> loading = load_(record_);
    DiroInventoryRecord fresh = co_await std::move(loading);
    // The ticket comes before any member is touched, since the sheet may be gone or a newer load
    // begun by the time the record arrives.
    ticket.check();
    if (!account.holds()) throw StateError("Inventory account changed.");
    record_ = std::move(fresh);
    state_ = Load::done;
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    // Shown here, reported nowhere else.
    if (!ticket.holds()) co_return;
    state_ = Load::failed;
  }
  // Success and failure both end here. The account is tested again inside, so a load that failed
  // because the account changed closes the sheet instead of showing the failure text.
  rebuild();
}

// The address is taken by value because `record_` may be replaced during the download. The ticket
// also supplies the request's cancel token.
platform::Task<void> ItemSheet::loadThumbnail(std::string url) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::HttpRequest request = platform::HttpRequest::get(url);
  request.cancel = ticket.token();
  Glib::RefPtr<Gdk::Pixbuf> picture;
  try {
    platform::HttpResponse reply = co_await images_.send(std::move(request));
    ticket.check();
    if (reply.status != 200) co_return;  // a failed image shows nothing
    auto loader = Gdk::PixbufLoader::create();
    loader->write(reinterpret_cast<const guint8*>(reply.body.data()), reply.body.size());
    loader->close();
    picture = loader->get_pixbuf();
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    co_return;
  }
  // The fresh record may have named another picture meanwhile; a late reply for the old address is
  // dropped here.
  if (!picture || picture->get_width() <= 0 || picture->get_height() <= 0 || thumbnailFor_ != url) co_return;
  thumbnail_ = fitted(picture, 320);
  rebuild();
}

// Deletes the widgets in the column, so it must not run inside a signal handler of one of them.
void ItemSheet::rebuild() {
  for (Gtk::Widget* old : column_.get_children()) delete old;
  if (!account_.holds()) {
    // Another account is signed in: nothing of this one shows, and the sheet goes.
    if (closing_) return;
    // Set before the removal is scheduled, so further rebuilds leave the column empty without
    // scheduling a second one.
    closing_ = true;
    std::shared_ptr<ui::Route> route = ui::Route::maybeOf(*this) ? ui::Route::maybeOf(*this)->shared_from_this()
                                                                 : nullptr;
    if (!route) return;
    // The removal waits for the frame to end because it can destroy this sheet, whose method is
    // still running. The lambda holds the route itself and does not use the sheet.
    ui::addPostFrameCallback(*this, [route] {
      if (route->isActive() && route->navigator()) route->navigator()->removeRoute(route);
    });
    return;
  }
  column_.pack_start(keyedLabel(record_.name, "diro-title-large", "inventory-sheet-name"), Gtk::PACK_SHRINK);
  column_.pack_start(keyedLabel(record_.category + " · " + std::to_string(record_.quantity) + " available",
                                "diro-body-medium", "inventory-sheet-meta"),
                     Gtk::PACK_SHRINK);
  column_.pack_start(keyedLabel(std::to_string(record_.ringPrice) + " Rings", "diro-title-medium",
                                "inventory-sheet-price"),
                     Gtk::PACK_SHRINK);
  const std::string& url = record_.thumbnailUrl;
  if (url.rfind("https://", 0) == 0) {
    // Remembering the address lets later rebuilds reuse the picture instead of downloading again.
    // A failed download is not repeated for the same address, even by "Try again".
    if (thumbnailFor_ != url) {
      thumbnailFor_ = url;
      thumbnail_.reset();
      lifetime_.spawn(loadThumbnail(url), "Loading an inventory thumbnail");
    } else if (thumbnail_) {
      auto* image = Gtk::make_managed<Gtk::Image>(thumbnail_);
      ui::setKey(*image, "inventory-sheet-thumbnail");
      image->set_size_request(-1, kThumbnailHeight);
      column_.pack_start(*image, Gtk::PACK_SHRINK);
    }
  }
  if (state_ == Load::running) {
    auto* progress = Gtk::make_managed<Gtk::ProgressBar>();
    ui::setKey(*progress, "inventory-sheet-progress");
    progress->pulse();
    column_.pack_start(*progress, Gtk::PACK_SHRINK);
  } else if (state_ == Load::failed) {
    column_.pack_start(keyedLabel("The full item information could not be loaded.", "diro-body-medium",
                                  "inventory-sheet-failure"),
                       Gtk::PACK_SHRINK);
    auto* retry = Gtk::make_managed<Gtk::Button>("Try again");
    ui::setKey(*retry, "inventory-sheet-retry");
    retry->set_halign(Gtk::ALIGN_START);
    // The sheet is built again by the load: not inside the button's own click.
    retry->signal_clicked().connect([this, ticket = lifetime_.ticket()] {
      ui::scheduleMicrotask([this, ticket] {
        if (ticket.holds()) startLoad();
      });
    });
    column_.pack_start(*retry, Gtk::PACK_SHRINK);
  }
  Gtk::Label& details = keyedLabel(record_.details.empty() ? "No description has been supplied for this item."
                                                           : record_.details,
                                   "diro-body-medium", "inventory-sheet-details");
  details.set_selectable(!record_.details.empty());
  column_.pack_start(details, Gtk::PACK_SHRINK);
  column_.show_all();
}

}  // namespace diro::desktop::inventory
