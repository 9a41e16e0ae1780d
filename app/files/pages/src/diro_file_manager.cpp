/*
 * Shows the start page of the file manager, with the home folder, the Downloads folder and
 * removable storage as rows. The constructor fills the list at once with what is known, then
 * starts two independent lookups that each store their answer and call showPlaces(). That method
 * builds the full list anew from the stored answers, so the order in which the lookups finish does
 * not matter. A clicked row opens its folder through openDiroDirectory(), which folder pages use
 * for their subfolders too.
 */
#include <diro/files/pages/file_manager_screen.h>

#include "directory_screen.h"
#include <diro/files/pages/files_page_parts.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dream_area_theme.h>
#include <diro/files/user_directories.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

namespace diro::files {

using pages::makeLabel;

namespace {

// One trailing "/" dropped, then the last segment; a mount point "/media/card/" is "card".
std::string displayName(const std::string& path) { return diroFileName(path); }

// A row with a section text is a heading, any other a folder. The prefixes keep the two apart: the
// first heading gives "files-section-COMPUTER", the home row "files-storage-Computer".
std::string placeKey(const DiroStoragePlace& place) {
  return place.section.empty() ? "files-storage-" + place.title : "files-section-" + place.section;
}

}  // namespace

DiroFileManagerScreen::DiroFileManagerScreen(accounts::DiroAuthController* session, DiroFileManagerLoaders loaders)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      session_(session),
      loaders_(std::move(loaders)),
      rows_(std::make_unique<ui::VectorListModel<DiroStoragePlace>>(placeKey)) {
  // A loader given by the caller is kept; the default only fills the gap. It has to be in place
  // before loadDownloads() starts below.
  if (!loaders_.downloads) loaders_.downloads = [](std::string home) { return loadDiroDownloads(std::move(home)); };
  ui::setKey(*this, "files-manager");
  auto* area = Gtk::make_managed<dashboard::DiroDreamAreaTheme>("files");
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->get_style_context()->add_class("diro-scaffold");
  page->pack_start(pages::titledAppBar("Files", "files-manager-title"), Gtk::PACK_SHRINK);
  auto list = std::make_unique<ui::ListView>(
      *rows_, [this](int index) { return buildRow(rows_->at(index)); },
      ui::ListViewOptions{.rowSpacing = 10,
                          .padding = {16, 16, 16, 24},
                          .estimatedRowHeight = 72,
                          .dropFocusOnDrag = true,
                          .storageKey = "files-storage-list"});
  ui::setKey(*list, "files-storage-list");
  list->set_vexpand(true);
  page->pack_start(pages::moduleFrame(std::move(list)), Gtk::PACK_EXPAND_WIDGET);
  area->add(*page);
  pack_start(*area, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // The home folder has to be known before the lookups start, because loadDownloads() passes it to
  // the loader.
  home_ = diroLocalHomeDirectory();
  showPlaces();
  lifetime_.spawn(loadDownloads(), "Finding the Downloads folder");
  lifetime_.spawn(loadMounts(), "Finding removable storage");
}

DiroFileManagerScreen::~DiroFileManagerScreen() { lifetime_.end(); }

// The headings are included and have an empty path, so a caller interested in folders has to skip
// rows with a section.
const std::vector<DiroStoragePlace>& DiroFileManagerScreen::places() const { return rows_->items(); }

// A failed lookup and an empty answer are treated alike. For the home folder "/home/user" both
// give "/home/user/Downloads".
platform::Task<void> DiroFileManagerScreen::loadDownloads() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  auto finding = pages::valueOrNothing<std::string>([this] { return loaders_.downloads(home_); });
  std::optional<std::string> found = co_await std::move(finding);
  // The page may have been closed during the wait, so the check precedes the use of home_ and
  // downloads_.
  ticket.check();
  // Without an answer the Downloads folder is the usual one under the home folder.
  downloads_ = found && !found->empty() ? *found : home_ + "/Downloads";
  // Set after the fallback too, so a failed lookup still brings up the Downloads row.
  downloadsDone_ = true;
  showPlaces();
}

platform::Task<void> DiroFileManagerScreen::loadMounts() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // A failed discovery shows no removable section.
  auto discovering = pages::valueOrNothing<std::vector<std::string>>([this] { return loaders_.mounts(); });
  mounts_ = co_await std::move(discovering);
  ticket.check();
  showPlaces();
}

// With a home folder, a separate Downloads folder and one mount "/media/card" the result is five
// rows: COMPUTER, Computer, Downloads, REMOVABLE STORAGE and card.
void DiroFileManagerScreen::showPlaces() {
  home_ = diroLocalHomeDirectory();
  std::vector<DiroStoragePlace> places{{"COMPUTER", "", "", ""}, {"", "Computer", home_, "computer-symbolic"}};
  // Until the lookup has ended the row is left out, so no provisional path is offered. A Downloads
  // folder equal to the home folder is left out as well, as it would repeat the Computer row.
  if (downloadsDone_ && downloads_ && *downloads_ != home_) {
    places.push_back({"", "Downloads", *downloads_, "folder-download-symbolic"});
  }
  // The heading appears only together with at least one mount; a pending, failed or empty
  // discovery adds nothing.
  if (mounts_ && !mounts_->empty()) {
    places.push_back({"REMOVABLE STORAGE", "", "", ""});
    for (const std::string& mount : *mounts_) places.push_back({"", displayName(mount), mount, "media-flash-symbolic"});
  }
  rows_->assign(std::move(places));
}

// Headings become plain labels that cannot be clicked; the other rows become buttons.
std::unique_ptr<Gtk::Widget> DiroFileManagerScreen::buildRow(const DiroStoragePlace& place) {
  if (!place.section.empty()) {
    auto label = std::make_unique<Gtk::Label>(place.section);
    label->get_style_context()->add_class("diro-label-large");
    label->set_xalign(0);
    label->set_margin_top(8);
    return label;
  }
  // Looked up each time a row is built and not stored, and used only for the number of lines the
  // path may take.
  const bool refined = page_services::DiroAppearanceScope::usesRefinedPresentation(*this);
  auto tile = std::make_unique<Gtk::Button>();
  tile->get_style_context()->add_class("diro-card");
  tile->get_style_context()->add_class("diro-list-tile");
  // Matches the estimatedRowHeight given to the list in the constructor.
  tile->set_size_request(-1, 72);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(place.icon, Gtk::ICON_SIZE_DIALOG);
  icon->set_pixel_size(32);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  text->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Label& title = makeLabel(place.title, {.styleClass = "diro-title-medium", .maxLines = 1});
  // Replaces the text from makeLabel(). The title can be the name of a mount, so it is escaped
  // before it goes into markup.
  title.set_markup("<span weight=\"600\">" + Glib::Markup::escape_text(place.title) + "</span>");
  text->pack_start(title, Gtk::PACK_SHRINK);
  Gtk::Label& subtitle = makeLabel(place.path, {.styleClass = "diro-body-medium", .maxLines = refined ? 4 : 2});
  ui::setKey(subtitle, "files-storage-path-" + place.title);
  text->pack_start(subtitle, Gtk::PACK_SHRINK);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  auto* chevron = Gtk::make_managed<Gtk::Image>();
  chevron->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_BUTTON);
  row->pack_start(*chevron, Gtk::PACK_SHRINK);
  tile->add(*row);
  // The handler captures copies, because showPlaces() replaces the rows of the model whenever a
  // lookup ends.
  const std::string tileTitle = place.title;
  const std::string path = place.path;
  tile->signal_clicked().connect(
      [this, tileTitle, path] { openDiroDirectory(*this, tileTitle, path, session_, loaders_); });
  tile->show_all();
  return tile;
}

// The new page receives its own copy of the loaders, as its constructor takes them by value, while
// the session pointer is shared and not owned. The context is used only to find the navigator.
void openDiroDirectory(const Gtk::Widget& context, std::string title, std::string path,
                       accounts::DiroAuthController* session, const DiroFileManagerLoaders& loaders) {
  auto page = std::make_unique<pages::DirectoryScreen>(std::move(title), std::move(path), session, loaders);
  (void)ui::Navigator::of(context).push(
      std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"files-directory"}));
}

}  // namespace diro::files
