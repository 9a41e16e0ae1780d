/*
 * Offers the catalogue's modules in a searchable list and closes its route with the one the user
 * downloads. The constructor builds the frame once, draws it and starts loadCatalog(). Typing,
 * loading and picking then change query_, catalog_, downloading_ or message_ and call rebuild(),
 * which derives the status area and the rows from these four. Both coroutines take a ticket from
 * lifetime_ before they wait and check it afterwards, before they touch the browser again.
 */
#include "resource_browser.h"

#include <diro/dashboard/app_bar.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/image.h>
#include <gtkmm/spinner.h>

namespace diro::study::pages {

ResourceBrowser::ResourceBrowser(std::shared_ptr<DizododavLibrary> library, InteractionReporter interaction)
    : parts::ScreenFraction(0.85), library_(std::move(library)), interaction_(std::move(interaction)) {
  ui::setKey(*this, "resource-browser");
  auto* title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  title->set_margin_start(16);
  title->set_margin_end(8);
  title->set_margin_top(8);
  title->pack_start(ui::wrappingLabel("Add a study resource", "diro-title-large"), Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& close = dashboard::diroIconButton("window-close-symbolic", "Close library", "resource-browser-close");
  close.signal_clicked().connect([this] {
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close();
  });
  title->pack_end(*Gtk::make_managed<dashboard::DiroCornerControl>(close), Gtk::PACK_SHRINK);
  pack_start(*title, Gtk::PACK_SHRINK);

  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  header->pack_start(
      ui::wrappingLabel("Included free. Download only the resources you want; they remain available offline."),
      Gtk::PACK_SHRINK);
  auto* searchRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("system-search-symbolic", Gtk::ICON_SIZE_BUTTON);
  icon->get_style_context()->add_class("diro-icon-color");
  searchRow->pack_start(*icon, Gtk::PACK_SHRINK);
  searchField_ = std::make_unique<ui::TextField>(
      search_, ui::TextFieldOptions{.key = "resource-search",
                                    .label = "Find commentary, language or source",
                                    .onChanged = [this](const std::string& text) {
                                      if (interaction_) interaction_();
                                      // matching() does not lower-case the query itself; without
                                      // this step "GREEK" would find nothing.
                                      query_ = platform::diroLowerCased(text);
                                      rebuild();
                                    }});
  searchRow->pack_start(*searchField_, Gtk::PACK_EXPAND_WIDGET);
  header->pack_start(*searchRow, Gtk::PACK_SHRINK);
  auto* status = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  // The header box owns the status box, and the list takes over the header below, so this plain
  // pointer is good for as long as list_ keeps its header.
  status_ = status;
  header->pack_start(*status, Gtk::PACK_SHRINK);
  list_ = std::make_unique<parts::RowList>(std::move(header), ui::ListPadding{16, 8, 16, 24}, 4);
  pack_start(list_->view(), Gtk::PACK_EXPAND_WIDGET);

  activity_ = parts::reportActivity(*this, interaction_, false);
  show_all_children();
  // This first rebuild finds neither a catalogue nor a message and so shows the loading bar until
  // loadCatalog() ends.
  rebuild();
  lifetime_.spawn(loadCatalog(), "Loading the library catalogue");
}

// Ended before the members go, so that a coroutine still waiting is stopped by its ticket check
// and does not work on a destroyed browser.
ResourceBrowser::~ResourceBrowser() { lifetime_.end(); }

std::vector<StudyModuleManifest> ResourceBrowser::matching(const std::vector<StudyModuleManifest>& catalog,
                                                           const std::string& query) {
  std::vector<StudyModuleManifest> found;
  for (const StudyModuleManifest& manifest : catalog) {
    // The joined text is searched as one string: with the title "Notes" and the language
    // "English", the query "notes eng" matches across the blank, while "english notes" does not
    // match those two. An empty query keeps every manifest.
    const std::string text = platform::diroLowerCased(manifest.title() + " " + manifest.language() + " " +
                                                      std::string(nameOf(manifest.type())));
    if (query.empty() || text.find(query) != std::string::npos) found.push_back(manifest);
  }
  return found;
}

platform::Task<void> ResourceBrowser::loadCatalog() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The coroutine's own share keeps the library alive across the wait, even when the browser is
  // destroyed meanwhile.
  std::shared_ptr<DizododavLibrary> library = library_;
  try {
    auto loading = library->catalog();
    std::vector<StudyModuleManifest> catalog = co_await std::move(loading);
    ticket.check();
    catalog_ = std::move(catalog);
  } catch (const platform::GuardLost&) {
    // Passed on ahead of the general handler: a closed browser is not a failed catalogue, and that
    // handler goes on to write members.
    throw;
  } catch (const std::exception&) {
    ticket.check();
    message_ = "The library catalog is unavailable. Your installed resources remain available.";
  }
  rebuild();
}

platform::Task<void> ResourceBrowser::select(StudyModuleManifest manifest) {
  // One download at a time: a pick made while another is under way is dropped.
  if (downloading_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The download may outlive the browser; the library goes with the last of them.
  std::shared_ptr<DizododavLibrary> library = library_;
  downloading_ = manifest.id();
  message_.reset();
  if (interaction_) interaction_();
  rebuild();
  try {
    auto loading = library->load(manifest.id());
    StudyModule module = co_await std::move(loading);
    ticket.check();
    // downloading_ stays set on success, so the rows remain locked while the route closes.
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(module);
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    ticket.check();
    // Unlocks the rows for another try. It has to come before rebuild(), since the rows copy
    // downloading_ when they are described.
    downloading_.reset();
    message_ = "This resource could not be downloaded. Try again later.";
    rebuild();
  }
}

// catalog_ and message_ together tell the state: neither means loading, a message alone means the
// catalogue failed, and both mean a download failed, in which case the list stays usable beneath
// the message.
void ResourceBrowser::rebuild() {
  ui::removeAndDestroyChildren(*status_);
  std::vector<parts::RowList::Row> rows;
  if (message_) {
    Gtk::Label& message = ui::wrappingLabel(*message_);
    ui::setKey(message, "resource-message");
    status_->pack_start(message, Gtk::PACK_SHRINK);
  }
  if (!catalog_ && !message_) status_->pack_start(parts::thinProgress("resource-loading"), Gtk::PACK_SHRINK);
  if (catalog_) {
    const std::vector<StudyModuleManifest> listed = matching(*catalog_, query_);
    if (listed.empty()) {
      Gtk::Label& none = ui::wrappingLabel("No matching published resources.");
      ui::setKey(none, "resource-none");
      status_->pack_start(none, Gtk::PACK_SHRINK);
    }
    for (const StudyModuleManifest& manifest : listed) {
      // The row is built later, when it comes into view, and `listed` is gone by then, so the
      // function holds copies of the manifest and of downloading_. A change of downloading_
      // therefore shows only after another rebuild().
      rows.push_back({"resource-" + manifest.id(), [this, manifest, busy = downloading_] {
                        auto row = std::make_unique<Gtk::Button>();
                        row->get_style_context()->add_class("diro-list-tile");
                        auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
                        auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
                        texts->pack_start(ui::wrappingLabel(manifest.title(), "diro-list-tile-title"), Gtk::PACK_SHRINK);
                        texts->pack_start(ui::wrappingLabel(std::string(nameOf(manifest.type())) + " · " + manifest.language() +
                                                           "\n" + manifest.license(),
                                                       "diro-list-tile-subtitle"),
                                          Gtk::PACK_SHRINK);
                        line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
                        // An empty `busy` equals no id, so while nothing is being downloaded each
                        // row gets the download icon.
                        if (busy == manifest.id()) {
                          auto* spinner = Gtk::make_managed<Gtk::Spinner>();
                          ui::setKey(*spinner, "resource-downloading");
                          spinner->start();
                          line->pack_end(*spinner, Gtk::PACK_SHRINK);
                        } else {
                          auto* download = Gtk::make_managed<Gtk::Image>();
                          download->set_from_icon_name("folder-download-symbolic", Gtk::ICON_SIZE_BUTTON);
                          line->pack_end(*download, Gtk::PACK_SHRINK);
                        }
                        row->add(*line);
                        ui::setKey(*row, "resource-" + manifest.id());
                        row->set_sensitive(!busy);
                        row->signal_clicked().connect(
                            [this, manifest] { lifetime_.spawn(select(manifest), "Downloading a study resource"); });
                        row->show_all();
                        return row;
                      }});
    }
  }
  // These widgets are newer than the constructor's show_all_children(), so they have to be shown
  // here.
  status_->show_all();
  list_->setRows(std::move(rows));
}

}  // namespace diro::study::pages
