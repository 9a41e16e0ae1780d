/*
 * Lists one folder and opens what the user clicks. The constructor builds a fixed frame and starts
 * load(), which stores the outcome in state_, truncated_ and entries_; show() then rebuilds the
 * body from these fields. Drawing waits until the page sits in a window, because the appearance
 * flags are read at that point. A click goes through open(), which pushes another folder page, the
 * media player or the file viewer.
 */
#include "directory_screen.h"

#include <diro/files/pages/files_page_parts.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/files/pages/media_player_route.h>
#include <diro/page_services/appearance.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtkmm/button.h>
#include <gtkmm/frame.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

namespace diro::files::pages {

namespace {

// The switch has no default, so a compiler can warn when a new kind is added without an icon.
// Unsupported files leave the switch and get the generic icon.
const char* kindIcon(DiroFileKind kind) {
  switch (kind) {
    case DiroFileKind::text: return "x-office-document-symbolic";
    case DiroFileKind::pdf: return "application-pdf-symbolic";
    case DiroFileKind::image: return "image-x-generic-symbolic";
    case DiroFileKind::media: return "media-playback-start-symbolic";
    case DiroFileKind::unsupported: break;
  }
  return "text-x-generic-symbolic";
}

Gtk::Image& icon(const char* name, int size) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  // The pixel size overrides the symbolic size given with the icon name.
  image->set_pixel_size(size);
  return *image;
}

// The colour is packed as alpha, red, green, blue from the high byte down, and GDK wants
// fractions. 0xFFD39B00 gives red 211/255, green 155/255, blue 0 and alpha 1.
Gdk::RGBA rgba(ui::Argb colour) {
  Gdk::RGBA made;
  made.set_rgba(((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                ((colour >> 24) & 0xFF) / 255.0);
  return made;
}

}  // namespace

// Folders in the refined presentation take the theme's accent; every other entry its colour by
// name, unless a presentation's palette gives the colour.
Gdk::RGBA DirectoryScreen::iconColor(bool folder, const std::string& name) const {
  if (auto* presentation = dashboard::DiroDashPresentation::maybeOf(*this)) return rgba(presentation->palette().accent);
  if (folder && refined_) return rgba(ui::Theme::of(*this).colorScheme.primary);
  // Folders in the plain appearance end up here as well, so their colour depends on their name
  // just like that of files.
  return rgba(diroEntryColor(name));
}

// The listing and the anchoring may finish in either order. If the listing is first, show()
// returns without drawing and the anchoring callback draws the stored state; if the anchoring is
// first, the loading emblem appears and load() replaces it.
DirectoryScreen::DirectoryScreen(std::string title, std::string path, accounts::DiroAuthController* session,
                                 DiroFileManagerLoaders loaders)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      title_(std::move(title)),
      path_(std::move(path)),
      session_(session),
      loaders_(std::move(loaders)),
      entries_([](const DiroDirectoryEntry& entry) { return "files-entry-" + entry.path; }) {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "files-directory");
  pack_start(titledAppBar(title_, "files-directory-title"), Gtk::PACK_SHRINK);
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The raw pointer is taken before ownership moves into the frame, since show() needs the box for
  // every redraw.
  body_ = body.get();
  body_->set_vexpand(true);
  pack_start(moduleFrame(std::move(body)), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  lifetime_.spawn(load(), "Listing a folder");
  // Both flags have to be set before show(), which chooses the header, row heights and icons by
  // them.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    refined_ = page_services::DiroAppearanceScope::usesRefinedPresentation(*this);
    awake_ = page_services::DiroAppearanceScope::isAwake(*this);
    show();
  });
}

// A destructor body runs before the members are destroyed, so the lifetime ends while the entries
// and loaders still exist.
DirectoryScreen::~DirectoryScreen() { lifetime_.end(); }

// A listing that yields no value becomes an empty optional, and that alone marks the folder as
// failed. An empty folder is a successful listing with no entries.
platform::Task<void> DirectoryScreen::load() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  auto listing = valueOrNothing<DiroDirectoryListing>([this] { return loaders_.directory(path_); });
  std::optional<DiroDirectoryListing> listed = co_await std::move(listing);
  // The page may have been closed during the wait, so the ticket is checked before a member is
  // touched again.
  ticket.check();
  if (listed) {
    truncated_ = listed->truncated;
    entries_.assign(std::move(listed->entries));
  }
  // Moving the entries out does not empty the optional itself, so this test still tells success
  // from failure.
  state_ = listed ? State::loaded : State::failed;
  show();
}

// Builds the header with the folder's path and its item count. The count is worded by number: 0
// gives "0 items", 1 gives "1 item" and 2 gives "2 items".
Gtk::Widget& DirectoryScreen::location(std::size_t count) {
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  ui::setKey(*header, "files-location");
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (awake_) {
    Gtk::Image& glyph = icon("folder-open-symbolic", 20);
    ui::setKey(glyph, "files-location-glyph");
    line->pack_start(glyph, Gtk::PACK_SHRINK);
  }
  Gtk::Label& place = makeLabel(path_, {.styleClass = "diro-title-small", .maxLines = 2});
  ui::setKey(place, "files-location-path");
  line->pack_start(place, Gtk::PACK_EXPAND_WIDGET);
  header->pack_start(*line, Gtk::PACK_SHRINK);
  Gtk::Label& items =
      makeLabel(std::to_string(count) + (count == 1 ? " item" : " items"), {.styleClass = "diro-body-medium"});
  // The markup asks for digits of equal width. The text holds only a number and a fixed word, so
  // it needs no escaping, unlike the folder names in buildEntry().
  if (awake_) items.set_markup("<span font_features=\"tnum\">" + items.get_text() + "</span>");
  ui::setKey(items, "files-location-count");
  header->pack_start(items, Gtk::PACK_SHRINK);
  return *header;
}

void DirectoryScreen::show() {
  // For a widget outside a window, GTK returns the topmost ancestor as its toplevel, so a non-null
  // result proves nothing; the second test asks whether it really is a window.
  if (!get_toplevel() || !get_toplevel()->get_is_toplevel()) return;
  clearBox(*body_);
  // The state is tested before the count because entries_ is also empty while the listing is
  // pending and after it failed. Only a loaded folder may be called empty.
  if (state_ == State::pending) {
    body_->pack_start(pageLoadingEmblem(), Gtk::PACK_EXPAND_WIDGET);
  } else if (state_ == State::failed) {
    body_->pack_start(centredSentence("This folder could not be opened.", "files-directory-failure"),
                      Gtk::PACK_EXPAND_WIDGET);
  } else if (entries_.count() == 0) {
    if (refined_) {
      Gtk::Widget& header = location(0);
      header.set_margin_start(16);
      header.set_margin_top(12);
      body_->pack_start(header, Gtk::PACK_SHRINK);
    }
    body_->pack_start(centredSentence("This folder is empty.", "files-directory-empty"), Gtk::PACK_EXPAND_WIDGET);
  } else {
    auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    header->set_margin_bottom(8);
    if (refined_) header->pack_start(location(static_cast<std::size_t>(entries_.count())), Gtk::PACK_SHRINK);
    if (truncated_) {
      // Only a flag arrives with the listing, so the number in this sentence is fixed text and not
      // derived from the entries.
      Gtk::Label& limited = makeLabel("Showing the first 500 items in this folder.", {.styleClass = "diro-body-medium"});
      ui::setKey(limited, "files-directory-truncated");
      header->pack_start(limited, Gtk::PACK_SHRINK);
    }
    header->show_all();
    auto* list = Gtk::make_managed<ui::ListView>(
        entries_, [this](int index) { return buildEntry(entries_.at(index)); },
        ui::ListViewOptions{.header = std::move(header),
                            .separators = true,
                            .padding = {12, 12, 12, 24},
                            .estimatedRowHeight = refined_ ? 56 : 60,
                            .dropFocusOnDrag = true,
                            .storageKey = "files-directory-list"});
    ui::setKey(*list, "files-directory-list");
    list->set_vexpand(true);
    body_->pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  }
  body_->show_all();
}

std::unique_ptr<Gtk::Widget> DirectoryScreen::buildEntry(const DiroDirectoryEntry& entry) {
  const bool folder = entry.kind == DiroEntryKind::directory;
  const std::string name = diroFileName(entry.path);
  auto tile = std::make_unique<Gtk::Button>();
  tile->get_style_context()->add_class("diro-list-tile");
  tile->set_relief(Gtk::RELIEF_NONE);
  // These heights match the estimatedRowHeight that show() gives the list; change them together.
  tile->set_size_request(-1, refined_ ? 56 : 60);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  // Files are told apart by kind only in the refined presentation; the plain one gives them all
  // the same glyph.
  const char* glyph = folder ? "folder-symbolic" : (refined_ ? kindIcon(fileKind(entry.path)) : "text-x-generic-symbolic");
  Gtk::Image& leading = icon(glyph, 28);
  leading.override_color(iconColor(folder, name));
  if (awake_ && !folder) {
    auto* frame = Gtk::make_managed<Gtk::Frame>();
    frame->set_shadow_type(Gtk::SHADOW_ETCHED_IN);
    frame->add(leading);
    ui::setKey(*frame, "files-kind-" + entry.path);
    row->pack_start(*frame, Gtk::PACK_SHRINK);
  } else {
    row->pack_start(leading, Gtk::PACK_SHRINK);
  }
  Gtk::Label& title = makeLabel(name, {.styleClass = "diro-body-large", .maxLines = 2});
  // set_markup() replaces the text from makeLabel(), so the name has to be escaped. Without that,
  // the ampersand in a folder named "R&D" would be read as markup.
  if (folder && !refined_) title.set_markup("<b>" + Glib::Markup::escape_text(name) + "</b>");
  title.set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(title, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Image& trailing = icon(folder ? "go-next-symbolic" : "view-reveal-symbolic", 20);
  ui::setKey(trailing, folder ? "files-entry-chevron" : "files-entry-eye");
  row->pack_start(trailing, Gtk::PACK_SHRINK);
  tile->add(*row);
  // The click handler keeps its own copy, so it does not depend on the storage of the list model.
  const DiroDirectoryEntry opened = entry;
  // A tile that only opens a page acts at once, without the press sound.
  tile->signal_clicked().connect([this, opened] { open(opened); });
  tile->show_all();
  return tile;
}

// The entry kind is tested before the name, so a folder called "clips.mp4" opens as a folder.
// Files that are not playable go to the viewer whatever their kind, unsupported ones included.
void DirectoryScreen::open(const DiroDirectoryEntry& entry) {
  if (entry.kind == DiroEntryKind::directory) {
    openDiroDirectory(*this, diroFileName(entry.path), entry.path, session_, loaders_);
  } else if (isDiroPlayableMedia(entry.path)) {
    openDiroMediaPlayer(*this, entry.path, session_);
  } else {
    auto viewer = std::make_unique<DiroFileViewerScreen>(entry.path, loaders_.text, loaders_.pdf, session_);
    (void)ui::Navigator::of(*this).push(
        std::make_shared<ui::PageRoute>(std::move(viewer), ui::RouteSettings{"file-viewer"}));
  }
}

}  // namespace diro::files::pages
