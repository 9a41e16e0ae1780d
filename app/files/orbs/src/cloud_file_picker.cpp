/*
 * Shows one folder at a time and closes its route with the path of the file the user settles on.
 * folder_ does the reading and calls back into rebuild(), which fills the body with an emblem, a
 * retry button or the rows, according to the reader's state. Row presses and search results both
 * end in choose(), which lists a folder, turns a link away or closes the route.
 * pickDiroCloudFile() pushes the picker as a page and waits for that path, so a choice gets out
 * only while the picker sits on a route.
 */
#include <diro/files/orbs/cloud_file_picker.h>

#include "orb_page_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/files/pages/file_intelligence_sheet.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

namespace diro::files::orbs {
namespace {

// The fallback keeps the result a folder that can be listed: "/docs/a" gives "/docs" and "/docs"
// gives "/", while a bare "docs" has an empty parent and gives "/" too.
std::string parentOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "/" : parent;
}

}  // namespace

DiroCloudFilePicker::DiroCloudFilePicker(std::string start, DiroDirectoryLoader loadDirectory)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      start_(std::move(start)),
      rows_([](const DiroDirectoryEntry& entry) { return "cloud-picker-entry-" + entry.path; }),
      folder_(loadDirectory ? std::move(loadDirectory) : DiroDirectoryLoader(loadDiroDirectory), [this] { rebuild(); },
              "Listing a folder for the picker") {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "cloud-picker");
  Gtk::Button& search = dashboard::diroIconButton("system-search-symbolic", "Search phone files", "cloud-picker-search");
  search.signal_clicked().connect(sound::DiroOsSoundControls::press(search, [this] { this->search(); }));
  Gtk::Button& up = dashboard::diroIconButton("go-up-symbolic", "Parent folder", "cloud-picker-up");
  up.signal_clicked().connect(sound::DiroOsSoundControls::press(up, [this] {
    // The root has no folder above it, so the press does nothing there; rebuild() also greys the
    // button out at "/".
    if (folder_.path() != "/") folder_.list(parentOf(folder_.path()));
  }));
  up_ = &up;
  packOrbPageBar(*this, "Choose a File", {&search, &up});
  body_ = &packOrbPageBody(*this, 1240);
  show_all_children();
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { rebuild(); });
  // Comes last because a listing calls back into rebuild(), which uses up_ and body_; both are set
  // by now.
  folder_.list(start_);
}

DiroCloudFilePicker::~DiroCloudFilePicker() { lifetime_.end(); }

void DiroCloudFilePicker::rebuild() {
  using Listing = DiroFolderReader::State;
  // Done before the window check below, so the button is right even when the rest of the rebuild
  // is put off.
  if (up_) up_->set_sensitive(folder_.path() != "/");
  // Outside a window nothing is built. The anchoring handler calls rebuild() again once there is
  // one, and the reader's state at that moment decides what appears.
  if (!get_toplevel() || !get_toplevel()->get_is_toplevel()) return;
  // The old listing goes at the next turn: its retry press is what asks for this one.
  for (Gtk::Widget* child : body_->get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  const Listing listing = folder_.state();
  // rows_ is a member and outlives the view that shows it, so the entries of the previous folder
  // are dropped here while the next one is pending or has failed.
  if (listing != Listing::loaded) rows_.assign({});
  if (listing == Listing::pending) {
    body_->pack_start(orbLoadingEmblem(88), Gtk::PACK_EXPAND_WIDGET);
  } else if (listing == Listing::failed) {
    auto* retry = Gtk::make_managed<Gtk::Button>("Unable to read this folder. Retry");
    retry->set_relief(Gtk::RELIEF_NONE);
    retry->set_halign(Gtk::ALIGN_CENTER);
    retry->set_valign(Gtk::ALIGN_CENTER);
    ui::setKey(*retry, "cloud-picker-retry");
    // Asks for the reader's own path, not start_, so a retry does not throw the user back to the
    // first folder.
    retry->signal_clicked().connect([this] { folder_.list(folder_.path()); });
    body_->pack_start(*retry, Gtk::PACK_EXPAND_WIDGET);
  } else {
    rows_.assign(folder_.listing().entries);
    auto* view = Gtk::make_managed<ui::ListView>(
        rows_, [this](int index) { return row(rows_.at(index)); },
        ui::ListViewOptions{.separators = true, .padding = {8, 8, 8, 24}, .estimatedRowHeight = 56, .dropFocusOnDrag = true});
    ui::setKey(*view, "cloud-picker-list");
    view->set_vexpand(true);
    body_->pack_start(*view, Gtk::PACK_EXPAND_WIDGET);
  }
  body_->show_all();
}

std::unique_ptr<Gtk::Widget> DiroCloudFilePicker::row(const DiroDirectoryEntry& entry) {
  const bool folder = entry.kind == DiroEntryKind::directory;
  auto tile = std::make_unique<Gtk::Button>();
  tile->set_relief(Gtk::RELIEF_NONE);
  tile->get_style_context()->add_class("diro-list-tile");
  ui::setKey(*tile, "cloud-picker-entry-" + entry.path);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  auto* glyph = Gtk::make_managed<Gtk::Image>();
  glyph->set_from_icon_name(folder ? "folder-symbolic" : "text-x-generic-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  line->pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* name = Gtk::make_managed<Gtk::Label>(diroFileName(entry.path));
  name->get_style_context()->add_class("diro-body-large");
  name->set_xalign(0);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  line->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  tile->add(*line);
  // The handler keeps its own copy of the entry, because `entry` is a reference into rows_, which
  // the next listing replaces.
  tile->signal_clicked().connect([this, entry] { choose(entry); });
  tile->show_all();
  return tile;
}

// Takes both listed rows and search results. A folder keeps the picker open and a file ends it.
void DiroCloudFilePicker::choose(const DiroDirectoryEntry& entry) {
  if (entry.kind == DiroEntryKind::directory) {
    folder_.list(entry.path);
    return;
  }
  // A link would hand on whatever it points at (perhaps outside the folders shown), so only
  // the file itself is taken.
  std::error_code error;
  // The disk is asked as well as the entry's kind, because search() passes on only "directory" or
  // "file" and a link found there would look like a plain file. is_symlink() examines the entry
  // itself, not its target, and this form does not throw.
  const bool link = entry.kind == DiroEntryKind::link || std::filesystem::is_symlink(entry.path, error);
  if (link) {
    if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(*this)) host->showSnackBar({kDiroPickerLinkSentence});
    return;
  }
  // The value must stay a std::filesystem::path, the type pickDiroCloudFile() reads the route's
  // result as.
  if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(std::filesystem::path(entry.path));
}

void DiroCloudFilePicker::search() {
  // The sheet can answer after the picker is destroyed; the ticket is tested before `this` is
  // used. The search runs from start_, not from the folder now listed.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  (void)showDiroFileIntelligenceSheet(*this, start_, [this, ticket](const DiroFileSearchResult& found) {
    if (!ticket.holds()) return;
    choose({found.path, found.isDirectory ? DiroEntryKind::directory : DiroEntryKind::file});
  });
}

platform::Task<std::optional<std::filesystem::path>> pickDiroCloudFile(Gtk::Widget& context, std::string start,
                                                                       DiroDirectoryLoader loadDirectory) {
  auto picker = std::make_unique<DiroCloudFilePicker>(std::move(start), std::move(loadDirectory));
  ui::RouteResult closed =
      ui::Navigator::of(context).push(std::make_shared<ui::PageRoute>(std::move(picker), ui::RouteSettings{"cloud-picker"}));
  // Empty when the page closes without a value, as when the user goes back.
  std::optional<std::filesystem::path> chosen = co_await closed.as<std::filesystem::path>();
  co_return chosen;
}

}  // namespace diro::files::orbs
