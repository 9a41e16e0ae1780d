/*
 * Shows one Cloud Orbit at a time, with parents_ as the stack of those above it, and runs the
 * operations on its files. Reads go through loadContents() and readContents() into last_ and
 * rows_, and rebuild() makes the whole card again from that state. Operations take a ticket from
 * lifetime_, raise busy_, wait, and touch the screen again only if the ticket still holds. Reads
 * have a lifetime of their own, reads_, so that a newer read can retire an older one without
 * stopping an operation. When the account test fails, a plain page replaces the card.
 */
#include <diro/files/orbs/cloud_orbit_screen.h>

#include "cloud_orbit_parts.h"
#include "orb_choice_row.h"
#include "orb_page_parts.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/cloud/orb_download.h>
#include <diro/cloud/orb_upload_exception.h>
#include <diro/cloud/pages/share_file.h>
#include <diro/dashboard/app_bar.h>
#include <diro/files/cloud_orbit_parts.h>
#include <diro/files/orbs/cloud_file_picker.h>
#include <diro/files/user_directories.h>
#include <diro/page_services/text_size.h>
#include <diro/platform/when_both.h>
#include <diro/protection/pages/dirav_viewer.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keyboard_handlers.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/theme_css.h>
#include <diro/ui/widget_tree.h>

#include <gdk/gdkkeysyms.h>
#include <glib.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <algorithm>

namespace diro::files::orbs {
namespace {

constexpr const char* kOpenFailed = "This cloud file could not be opened.";
constexpr const char* kSdSaveFailed = "Could not save this file. Check your SD card and try again.";
constexpr const char* kDownloadsSaveFailed = "This file could not be saved to Downloads.";
constexpr const char* kUploadFailed = "This file could not be uploaded. Your local file has not changed.";
constexpr const char* kDeleteFailed = "This Cloud Orbit could not be deleted.";
constexpr const char* kCloudOrbPrefix = "diro-cloud-orb-";
constexpr const char* kBreadcrumbSeparator = " \u203A ";

// Empty names leave no separator behind: "A", "" and "B" give "A › B".
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    if (!text.empty()) text += kBreadcrumbSeparator;
    text += name;
  }
  return text;
}

// A private directory "<root>/diro-cloud-orb-XXXXXX" of mode 700.
std::filesystem::path makeOpenDirectory(const std::filesystem::path& root) {
  // g_mkdtemp_full() rewrites the six X's in place, so it needs a writable buffer, and afterwards
  // `pattern` holds the path of the folder it made. It returns null on failure.
  std::string pattern = (root / (std::string(kCloudOrbPrefix) + "XXXXXX")).string();
  if (!g_mkdtemp_full(pattern.data(), 0700)) throw platform::FileSystemError("Cannot make a private folder");
  return pattern;
}

Gtk::Label& centredText(const std::string& text, const char* key) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class("diro-body-large");
  label->set_line_wrap(true);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  label->set_halign(Gtk::ALIGN_CENTER);
  label->set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(*label, key);
  return *label;
}

Gtk::Button& textButton(const std::string& text, const char* key) {
  auto* button = Gtk::make_managed<Gtk::Button>(text);
  button->set_relief(Gtk::RELIEF_NONE);
  ui::setKey(*button, key);
  return *button;
}

}  // namespace

// Fills in the hand-offs the caller left empty, then connects the account, keyboard and window
// listeners before starting the first read. Later code calls the hand-offs without testing them,
// so each default set here is needed.
DiroCloudOrbitScreen::DiroCloudOrbitScreen(DiroCloudOrbitInputs inputs)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      inputs_(std::move(inputs)),
      orbit_(inputs_.orbit),
      rows_([](const Row& row) {
        // The prefixes keep a folder and a file with the same id apart in the list's keys.
        return row.folder ? "cloud-orbit-child-" + row.folder->id : "cloud-orbit-file-" + row.file->id;
      }) {
  if (!inputs_.findMounts) inputs_.findMounts = discoverDiroRemovableMounts;
  DiroCloudOrbitHandoffs& handoffs = inputs_.services.handoffs;
  // Copied so that the default hand-offs below capture the services by value and do not refer back
  // to inputs_.
  const protection::pages::DiroDiravServices dirav = inputs_.services.dirav;
  if (!handoffs.shareFile) {
    handoffs.shareFile = [](const Gtk::Widget& context, DiroAuth auth, cloud::DiroOrbFile file) {
      return cloud::pages::showDiroShareFile(context, std::move(auth), std::nullopt, std::move(file));
    };
  }
  if (!handoffs.openFile) {
    handoffs.openFile = [dirav](const Gtk::Widget& context, DiroAuth auth, std::filesystem::path file) {
      return protection::pages::diroOpenDiravLocal(context, std::move(auth), std::move(file), dirav);
    };
  }
  if (!handoffs.protectedBytes) {
    handoffs.protectedBytes = [dirav](const Gtk::Widget& context, DiroAuth auth, protection::DiroDiravTarget target) {
      return protection::pages::diroDiravCloudBytes(context, std::move(auth), std::move(target), dirav);
    };
  }
  if (!handoffs.chooseDirav) {
    handoffs.chooseDirav = [dirav](const Gtk::Widget& context, DiroAuth auth,
                                   std::vector<protection::pages::DiroDiravChoice> choices) {
      return protection::pages::showDiroDiravFileChooser(context, std::move(auth), std::move(choices), {}, dirav);
    };
  }
  if (!handoffs.pickFile) {
    handoffs.pickFile = [](Gtk::Widget& context, std::string start) { return pickDiroCloudFile(context, std::move(start)); };
  }
  if (!inputs_.services.findDownloads) inputs_.services.findDownloads = loadDiroDownloads;

  ui::setKey(*this, "cloud-orbit-screen");
  get_style_context()->add_class("diro-scaffold");
  if (inputs_.auth) accountListener_ = inputs_.auth->listen([this] { accountChanged(); });
  // Escape goes up a level (or closes the sheet at the top) while the sheet is the route on top.
  keys_ = ui::KeyboardHandlers::addFor(*this, [this](const GdkEventKey& key) {
    // Returning false passes the key on to others. From the route check onwards Escape is
    // swallowed, even while busy, so it cannot close the sheet during an operation.
    if (key.keyval != GDK_KEY_Escape || !get_mapped() || !current()) return false;
    ui::Route* route = ui::Route::maybeOf(*this);
    if (!route || !route->isCurrent()) return false;
    if (!busy_) up();
    return true;
  });
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    // The route is known only once the screen is in a window, so the back guard is attached here
    // and not in the constructor.
    guardBack();
    rebuild();
  });
  // With no current account nothing is read; the first rebuild() then shows the account page.
  if (current()) loadContents();
}

// Ending the lifetimes makes the tickets held by waiting coroutines fail, which is what stops them
// from using the destroyed screen.
DiroCloudOrbitScreen::~DiroCloudOrbitScreen() {
  reads_.end();
  lifetime_.end();
}

// A missing test counts as not current, so a screen built without one shows the account page.
bool DiroCloudOrbitScreen::current() const { return inputs_.accountCurrent && inputs_.accountCurrent(); }

bool DiroCloudOrbitScreen::shown() const {
  // get_toplevel() returns the topmost ancestor even when that is not a window, hence the second
  // test.
  return !lifetime_.ended() && get_toplevel() && get_toplevel()->get_is_toplevel();
}

void DiroCloudOrbitScreen::start(platform::Task<void> task, const char* what) { lifetime_.spawn(std::move(task), what); }

void DiroCloudOrbitScreen::notice(const std::string& sentence) {
  if (!shown()) return;
  if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(*this)) host->showSnackBar({sentence});
}

void DiroCloudOrbitScreen::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // GTK reports a width of 1 before the first real allocation. Once rebuild() has stored the new
  // width in builtWidth_ the two agree and the asking stops: a bar built for 640 in a sheet of 500
  // asks once, then is built for 500.
  if (allocation.get_width() > 1 && allocation.get_width() != static_cast<int>(builtWidth_)) rebuildSoon_.ask();
}

void DiroCloudOrbitScreen::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  // Buttons take their sensitivity from busy_ when they are built, and the cover is added then
  // too, so a change shows only after a rebuild.
  rebuild();
}

// The system back closes the sheet only at the top; inside a child it goes up, unless an
// operation runs.
void DiroCloudOrbitScreen::guardBack() {
  ui::Route* route = ui::Route::maybeOf(*this);
  // Anchoring can happen more than once; the same route keeps its one handler, while a new route
  // gets its own and the assignment below lets go of the old one.
  if (route == guardedRoute_) return;
  guardedRoute_ = route;
  willPop_ = route ? route->addWillPop([this] {
    // True lets the route close. Two levels down, the first two backs return false and go up, and
    // the third closes the sheet.
    if (!current() || parents_.empty()) return true;
    if (!busy_) up();
    return false;
  })
                   : platform::Subscription();
}

void DiroCloudOrbitScreen::accountChanged() {
  // Does nothing while the account still matches, as the controller can report changes that leave
  // the user the same. Out of a window there is no page to replace.
  if (current() || !shown()) return;
  // A read that is still running never shows what it finds.
  reads_.nextGeneration();
  // The old account's listing is dropped, not just hidden, so that no later rebuild can bring it
  // back.
  last_.reset();
  rows_.assign({});
  rebuild();
}

void DiroCloudOrbitScreen::closeSheet() {
  // Several paths can ask for a close, and the route may have been closed already, so only an
  // active one is closed.
  if (ui::Route* route = ui::Route::maybeOf(*this); route && route->isActive()) route->close();
}

// ---- Reading ----------------------------------------------------------------------------------

void DiroCloudOrbitScreen::loadContents() {
  // A newer read ends the tickets of the older ones, so only the newest shows its result.
  reads_.nextGeneration();
  read_ = Read::running;
  // last_ is left alone: a refresh keeps the old rows under a small emblem, while openChild() and
  // up() clear it first and so get the full-size one.
  loading_ = true;
  reads_.spawn(readContents(), "Reading a Cloud Orbit");
  rebuild();
}

platform::Task<void> DiroCloudOrbitScreen::readContents() {
  platform::LifetimeTicket ticket = reads_.ticket();
  // Fixed before the wait, because orbit_ changes when the user moves to another level.
  const std::string id = orbit_.id();
  std::shared_ptr<cloud::DiroOrbCloud> service = inputs_.cloud;
  std::optional<Contents> read;
  try {
    // Both lists are asked for at once.
    platform::Task<std::pair<std::vector<cloud::DiroOrbFile>, std::vector<cloud::DiroOrbFolder>>> both =
        platform::whenBoth(service->files(id), service->visibleFolders(false, id));
    auto [foundFiles, foundFolders] = co_await std::move(both);
    ticket.check();
    // Ends in the handler below and counts as a failed read; rebuild() then sees that the account
    // is no longer current and shows that page.
    if (!current()) throw StateError("Account changed");
    read = Contents{std::move(foundFiles), std::move(foundFolders)};
  } catch (const platform::GuardLost&) {
    // A lost ticket is not a failed read. Passing it on ends this coroutine without writing read_
    // or loading_, which by then belong to a newer read or to a screen that is gone.
    throw;
  } catch (const std::exception&) {
  }
  ticket.check();
  if (!shown()) co_return;
  // After a failure last_ and rows_ keep what they had, so body() can offer a retry above the
  // earlier list.
  if (read && orbit_.id() == id) {
    last_ = std::move(read);
    std::vector<Row> rows;
    // Folders come before files, each group in the order the service gave.
    for (const cloud::DiroOrbFolder& folder : last_->folders) rows.push_back({folder, std::nullopt});
    for (const cloud::DiroOrbFile& file : last_->files) rows.push_back({std::nullopt, file});
    rows_.assign(std::move(rows));
  }
  read_ = read ? Read::done : Read::failed;
  loading_ = false;
  rebuild();
}

// Reads the current Orbit again. The buttons call it without an argument and operations that may
// have changed the cloud pass true.
void DiroCloudOrbitScreen::refresh(bool afterWrite) {
  if (!current()) {
    // The gateway went (or the user changed) without a word to this screen: say so now.
    if (!showingAccountChanged_) accountChanged();
    return;
  }
  // A read already running will do for a press on refresh. After a write it will not, since it may
  // have looked before the change, so a new one is started and retires it.
  if (loading_ && !afterWrite) return;
  loadContents();
}

// Goes one level down. The present Orbit is pushed before it is replaced, so up() can return to
// it.
void DiroCloudOrbitScreen::openChild(const cloud::DiroOrbFolder& folder) {
  if (busy_) return;
  parents_.push_back(orbit_);
  orbit_ = DiroOrbitRecord(folder.id, folder.name.empty() ? folder.id : folder.name, DiroOrbitLocation::cloud, "");
  // Cleared so that the parent's rows are not shown under the child's title while the child is
  // read.
  last_.reset();
  rows_.assign({});
  loadContents();
}

// Goes one level up, or closes the sheet when there is none. It does not look at busy_ itself; its
// callers do so first.
void DiroCloudOrbitScreen::up() {
  if (parents_.empty()) {
    closeSheet();
    return;
  }
  // Copied out before pop_back() destroys the element. The parent is read afresh instead of being
  // restored from memory, so changes made below it are picked up.
  orbit_ = parents_.back();
  parents_.pop_back();
  last_.reset();
  rows_.assign({});
  loadContents();
}

// ---- Building -------------------------------------------------------------------------------

void DiroCloudOrbitScreen::rebuild() {
  // Before the screen is in a window this is a no-op, and the anchoring handler builds it later
  // from whatever state has been reached.
  if (!get_toplevel() || !get_toplevel()->get_is_toplevel()) return;
  // The old card goes at the next turn: a press inside it can be what rebuilds.
  for (Gtk::Widget* child : get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  content_ = nullptr;
  // Remembered so that refresh() can tell whether the account page is already up and need not
  // build it again.
  showingAccountChanged_ = !current();
  pack_start(showingAccountChanged_ ? accountChangedPage() : card(), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

Gtk::Widget& DiroCloudOrbitScreen::accountChangedPage() {
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Gtk::Button& close = dashboard::diroIconButton("window-close-symbolic", "Close Cloud Orbit", "cloud-orbit-close");
  close.signal_clicked().connect(sound::DiroOsSoundControls::press(close, [this] { closeSheet(); }));
  auto* title = Gtk::make_managed<Gtk::Label>("Cloud Orbit");
  title->get_style_context()->add_class("diro-app-bar-title");
  page->pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{
                       .leading = &close, .title = title, .automaticallyImplyLeading = false}),
                   Gtk::PACK_SHRINK);
  page->pack_start(centredText("Tamblo account changed.", "cloud-orbit-account-changed"), Gtk::PACK_EXPAND_WIDGET);
  return *page;
}

// Lays out the bar, the body with the Add File button floating over it, and the busy cover. The
// cover lies over the body alone, so the controls in the bar are disabled one by one in appBar().
Gtk::Widget& DiroCloudOrbitScreen::card() {
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->pack_start(appBar(), Gtk::PACK_SHRINK);
  Gtk::Box& framed = packOrbPageBody(*page, 1240);
  auto* layers = Gtk::make_managed<Gtk::Overlay>();
  layers->add(body());
  Gtk::Button& add = *Gtk::make_managed<Gtk::Button>();
  auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* glyph = Gtk::make_managed<Gtk::Image>();
  glyph->set_from_icon_name("document-send-symbolic", Gtk::ICON_SIZE_BUTTON);
  inside->pack_start(*glyph, Gtk::PACK_SHRINK);
  inside->pack_start(*Gtk::make_managed<Gtk::Label>("Add File"), Gtk::PACK_SHRINK);
  add.add(*inside);
  add.get_style_context()->add_class("diro-filled");
  ui::setKey(add, "cloud-orbit-upload");
  add.set_halign(Gtk::ALIGN_END);
  add.set_valign(Gtk::ALIGN_END);
  add.set_margin_end(16);
  add.set_margin_bottom(16);
  add.set_sensitive(!busy_);
  add.signal_clicked().connect(
      sound::DiroOsSoundControls::press(add, [this] { start(upload(), "Adding a file to a Cloud Orbit"); }));
  // Overlay children stack in the order they are added, so the busy cover, added after this
  // button, lies above it as well.
  layers->add_overlay(add);
  if (busy_) {
    // The busy layer takes every touch meant for the body.
    auto* cover = Gtk::make_managed<Gtk::EventBox>();
    ui::setKey(*cover, "cloud-orbit-busy");
    ui::setOwnLook(*cover, "background-color: " + ui::cssColor(0x33000000) + ";");
    cover->add(orbLoadingEmblem(88));
    // Returning true ends the handling of the event, so the press does not travel further.
    cover->signal_button_press_event().connect([](GdkEventButton*) { return true; });
    cover->signal_button_release_event().connect([](GdkEventButton*) { return true; });
    layers->add_overlay(*cover);
  }
  framed.pack_start(*layers, Gtk::PACK_EXPAND_WIDGET);
  return *page;
}

Gtk::Widget& DiroCloudOrbitScreen::appBar() {
  const bool inChild = !parents_.empty();
  Gtk::Button& leading = dashboard::diroIconButton(inChild ? "go-previous-symbolic" : "window-close-symbolic",
                                                   inChild ? "Parent Cloud Orbit" : "Close Cloud Orbit", "cloud-orbit-up");
  leading.set_sensitive(!busy_);
  leading.signal_clicked().connect(sound::DiroOsSoundControls::press(leading, [this] {
    // Tested again at the press because the sensitivity was set when the button was built.
    if (!busy_) up();
  }));
  auto* title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  title->set_valign(Gtk::ALIGN_CENTER);
  title->pack_start(cloudOrbitName(orbit_.name(), false, "diro-app-bar-title", "cloud-orbit-title"), Gtk::PACK_SHRINK);
  std::vector<std::string> above;
  // Runs from the outermost Orbit to the direct parent. The crumb shows these alone, as the title
  // already names the present one, while its tooltip adds that one at the end.
  for (const DiroOrbitRecord& parent : parents_) above.push_back(parent.name());
  if (inChild) {
    auto* crumb = Gtk::make_managed<Gtk::Label>(joined(above));
    crumb->get_style_context()->add_class("diro-label-small");
    crumb->set_xalign(0);
    crumb->set_ellipsize(Pango::ELLIPSIZE_END);
    crumb->set_single_line_mode(true);
    std::vector<std::string> path = above;
    path.push_back(orbit_.name());
    crumb->set_tooltip_text(joined(path));
    ui::setKey(*crumb, "cloud-orbit-breadcrumb");
    title->pack_start(*crumb, Gtk::PACK_SHRINK);
  }
  Gtk::Button& dirav = dashboard::diroIconButton("changes-prevent-symbolic", "Dirav", "cloud-orbit-dirav");
  // Held back while a read runs because chooseDirav() offers the files of last_, which is about to
  // be replaced.
  dirav.set_sensitive(!busy_ && !loading_);
  dirav.signal_clicked().connect(
      sound::DiroOsSoundControls::press(dirav, [this] { start(chooseDirav(), "Choosing a file for Dirav"); }));
  Gtk::Button& refreshing = dashboard::diroIconButton("view-refresh-symbolic", "Refresh Cloud Orbit", "cloud-orbit-refresh");
  refreshing.set_sensitive(!busy_ && !loading_);
  refreshing.signal_clicked().connect(sound::DiroOsSoundControls::press(refreshing, [this] { refresh(); }));
  Gtk::Button& remove = dashboard::diroIconButton("user-trash-symbolic", "Delete Cloud Orbit", "cloud-orbit-delete");
  // The loading dock is a folder the gateway makes sure exists, so it cannot be deleted from here.
  remove.set_sensitive(!busy_ && orbit_.id() != cloud::kLoadingDockSphereId);
  remove.signal_clicked().connect(
      sound::DiroOsSoundControls::press(remove, [this] { start(deleteOrbit(), "Deleting a Cloud Orbit"); }));

  const page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(*this);
  const double scale = size ? size->value() : 1.0;
  // Grows with the text size but not below 56. At scale 1 the title needs 25 + 16 = 41, so 56
  // applies; at scale 2 it needs 50 + 16 = 66. A child's breadcrumb adds 15 + 2 = 17 at scale 1,
  // making 73.
  double height = std::max(56.0, 1.25 * 20 * scale + 16);
  if (inChild) height += 1.25 * 12 * scale + 2;
  // The bar is built again with the screen, so it is told its width at once instead of
  // finding it a frame later.
  const int own = get_allocated_width();
  // Before the first allocation the width is an estimate of at most 640; on_size_allocate() asks
  // for another rebuild if the real one differs.
  builtWidth_ = own > 1 ? own : std::min(dashboard::DiroAppBar::usableWidthOf(*this), 640.0);
  return *Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.usableWidth = builtWidth_,
                                                                                  .leading = &leading,
                                                                                  .title = title,
                                                                                  .automaticallyImplyLeading = false,
                                                                                  .actions = {&dirav, &refreshing, &remove},
                                                                                  .toolbarHeight = height});
}

Gtk::Widget& DiroCloudOrbitScreen::body() {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->set_vexpand(true);
  // No listing for this Orbit yet, so the whole body is either the retry button or the emblem. An
  // empty listing is a different case, handled further down.
  if (!last_) {
    if (read_ == Read::failed) {
      Gtk::Button& retry = textButton("Cloud Orbit unavailable. Retry", "cloud-orbit-retry");
      retry.set_halign(Gtk::ALIGN_CENTER);
      retry.set_valign(Gtk::ALIGN_CENTER);
      retry.signal_clicked().connect([this] { refresh(); });
      column->pack_start(retry, Gtk::PACK_EXPAND_WIDGET);
    } else {
      column->pack_start(orbLoadingEmblem(88), Gtk::PACK_EXPAND_WIDGET);
    }
    return *column;
  }
  // From here an earlier listing exists and stays visible; a running or failed refresh merely adds
  // a line above it.
  if (loading_) {
    Gtk::Widget& small = orbLoadingEmblem(24);
    ui::setKey(small, "cloud-orbit-refreshing");
    column->pack_start(small, Gtk::PACK_SHRINK);
  } else if (read_ == Read::failed) {
    Gtk::Button& retry = textButton("Refresh failed. Retry", "cloud-orbit-refresh-failed");
    retry.set_halign(Gtk::ALIGN_CENTER);
    retry.signal_clicked().connect([this] { refresh(); });
    column->pack_start(retry, Gtk::PACK_SHRINK);
  }
  if (last_->files.empty() && last_->folders.empty()) {
    column->pack_start(centredText("This Cloud Orbit is empty.", "cloud-orbit-empty"), Gtk::PACK_EXPAND_WIDGET);
  } else {
    column->pack_start(list(), Gtk::PACK_EXPAND_WIDGET);
  }
  return *column;
}

Gtk::Widget& DiroCloudOrbitScreen::list() {
  // The view is new at every rebuild but rows_ is the same model, so the rows come from the last
  // good read. The storage key carries the Orbit's id, which gives each level its own stored list
  // state.
  auto* view = Gtk::make_managed<ui::ListView>(
      rows_, [this](int index) { return row(rows_.at(index)); },
      ui::ListViewOptions{.separators = true,
                          .padding = {0, 0, 8, 96},
                          .estimatedRowHeight = 60,
                          .dropFocusOnDrag = true,
                          .storageKey = "cloud-orbit-list-" + orbit_.id()});
  ui::setKey(*view, "cloud-orbit-list");
  view->set_vexpand(true);
  return *view;
}

// A child row is one tile (the list keys it "cloud-orbit-child-<id>"); a file row (keyed
// "cloud-orbit-file-<id>") is its tile and its menu.
std::unique_ptr<Gtk::Widget> DiroCloudOrbitScreen::row(const Row& shownRow) {
  auto tile = std::make_unique<Gtk::Button>();
  tile->set_relief(Gtk::RELIEF_NONE);
  tile->get_style_context()->add_class("diro-list-tile");
  auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  auto* glyph = Gtk::make_managed<Gtk::Image>();
  inside->pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  words->set_valign(Gtk::ALIGN_CENTER);
  inside->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  tile->add(*inside);
  if (shownRow.folder) {
    // Copied, since the press handler captures it and may run after rows_ has been given other
    // contents.
    const cloud::DiroOrbFolder folder = *shownRow.folder;
    glyph->set_from_icon_name("folder-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    words->pack_start(cloudOrbitName(folder.name, false, "diro-body-large"), Gtk::PACK_SHRINK);
    auto* chevron = Gtk::make_managed<Gtk::Image>();
    chevron->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_BUTTON);
    inside->pack_start(*chevron, Gtk::PACK_SHRINK);
    tile->signal_clicked().connect([this, folder] {
      if (!busy_) openChild(folder);
    });
    tile->show_all();
    return tile;
  }
  // A value for the same reason: the handlers below start coroutines that outlast the row.
  const cloud::DiroOrbFile file = *shownRow.file;
  ui::setKey(*tile, "cloud-orbit-open-" + file.id);
  glyph->set_from_icon_name(cloudFileIcon(file), Gtk::ICON_SIZE_LARGE_TOOLBAR);
  ui::setKey(*glyph, "cloud-orbit-icon-" + file.id);
  words->pack_start(cloudOrbitName(file.name, true, "diro-body-large"), Gtk::PACK_SHRINK);
  auto* size = Gtk::make_managed<Gtk::Label>(diroCloudFileSize(file.sizeBytes));
  size->get_style_context()->add_class("diro-body-medium");
  size->set_xalign(0);
  words->pack_start(*size, Gtk::PACK_SHRINK);
  tile->signal_clicked().connect([this, file] {
    // Starting through start() ties the coroutine to the screen's lifetime, so it does not run on
    // unowned.
    if (!busy_) start(open(file), "Opening a cloud file");
  });
  auto line = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  // Ownership passes from the unique_ptr to the box: manage() leaves the destruction of the
  // released tile to its container.
  line->pack_start(*Gtk::manage(tile.release()), Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& menu =
      dashboard::diroIconButton("view-more-symbolic", "Actions for " + file.name, "cloud-orbit-actions-" + file.id);
  menu.set_sensitive(!busy_);
  menu.set_valign(Gtk::ALIGN_CENTER);
  menu.signal_clicked().connect(
      sound::DiroOsSoundControls::press(menu, [this, file] { start(fileActions(file), "Cloud file actions"); }));
  line->pack_start(menu, Gtk::PACK_SHRINK);
  line->show_all();
  return line;
}

// ---- Files ----------------------------------------------------------------------------------

platform::Task<void> DiroCloudOrbitScreen::fileActions(cloud::DiroOrbFile file) {
  // Offers what can be done with one file, then hands over to open(), save() or the share
  // hand-off. The string given with each row is what comes back as the choice.
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::vector<Gtk::Button*> rows = {
      &orbChoiceRow("document-open-symbolic", "Open", "", "cloud-orbit-file-open", std::string("open")),
      &orbChoiceRow("folder-download-symbolic", "Save to Downloads", "", "cloud-orbit-save-downloads",
                    std::string("downloads")),
      &orbChoiceRow("media-flash-symbolic", "Save to SD Card", "", "cloud-orbit-save-sd", std::string("sd")),
      &orbChoiceRow("document-send-symbolic", "Send copy", "", "cloud-orbit-send", std::string("send"))};
  platform::Task<std::optional<std::string>> choosing =
      chooseOrbInSheet(*this, file.name, "Actions for " + file.name, rows, "cloud-orbit-file-menu");
  std::optional<std::string> chosen = co_await std::move(choosing);
  ticket.check();
  // busy_ is looked at again because another operation can have started while the menu was open.
  // No choice means the menu was dismissed.
  if (!chosen || busy_) co_return;
  if (*chosen == "open") {
    platform::Task<void> opening = open(file);
    co_await std::move(opening);
  } else if (*chosen == "downloads" || *chosen == "sd") {
    // The two save rows share one path; "sd" makes the flag true and "downloads" leaves it false.
    platform::Task<void> saving = save(file, *chosen == "sd");
    co_await std::move(saving);
  } else {
    platform::Task<void> sending = inputs_.services.handoffs.shareFile(*this, inputs_.auth, file);
    co_await std::move(sending);
  }
}

// Gives open() and saveTo() the same kind of result for both sorts of file: a stream and the
// number of bytes to expect. A plain file is streamed from the cloud, while a protected one is
// unlocked whole in memory and then wrapped in a stream.
platform::Task<DiroCloudOrbitScreen::Download> DiroCloudOrbitScreen::streamOf(cloud::DiroOrbFile file) {
  if (!file.dirav) {
    platform::Task<std::shared_ptr<cloud::DiroByteStream>> opening = inputs_.cloud->download(file);
    std::shared_ptr<cloud::DiroByteStream> stream = co_await std::move(opening);
    co_return Download{std::move(stream), file.sizeBytes};
  }
  platform::Task<std::optional<platform::Bytes>> unlocking =
      inputs_.services.handoffs.protectedBytes(*this, inputs_.auth, protection::DiroDiravTarget{"cloud", file.id});
  std::optional<platform::Bytes> plain = co_await std::move(unlocking);
  // No bytes, for whatever reason the hand-off had, becomes an exception, so the callers report it
  // like any other failure.
  if (!plain) throw StateError("Protected file state unavailable");
  // The recorded size is the stored envelope's; the unlocked bytes are whole and counted here.
  const auto size = static_cast<std::int64_t>(plain->size());
  co_return Download{cloud::diroByteStreamOf(std::string(plain->begin(), plain->end())), size};
}

// Downloads the file into a private temporary folder, shows it and removes the folder. The ticket
// is asked with holds() and not check() here, because a throw out of this method would skip the
// removal.
platform::Task<void> DiroCloudOrbitScreen::open(cloud::DiroOrbFile file) {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  setBusy(true);
  // Declared outside the try so that the cleanup can see it. It stays empty until a folder was
  // really made.
  std::optional<std::filesystem::path> folder;
  bool failed = false;
  try {
    platform::Task<Download> streaming = streamOf(file);
    Download download = co_await std::move(streaming);
    // The user left while the stream was being opened. It is cancelled explicitly, since nobody
    // will read it, and no folder exists yet that would need removing.
    if (!ticket.holds()) {
      platform::Task<void> stopping = download.stream->cancel();
      co_await std::move(stopping);
      co_return;
    }
    // A new folder for each opening lets the copy keep the file's own name without meeting one
    // from an earlier opening.
    folder = makeOpenDirectory(inputs_.services.temporaryRoot.value_or(std::filesystem::temp_directory_path()));
    platform::Task<std::filesystem::path> saving = cloud::diroSaveOrbDownload(
        inputs_.accountCurrent, *folder, download.sizeBytes, file.name, std::move(download.stream));
    std::filesystem::path saved = co_await std::move(saving);
    if (ticket.holds() && shown()) {
      platform::Task<void> viewing = inputs_.services.handoffs.openFile(*this, inputs_.auth, saved);
      // Awaited so that the copy is still on disk until the viewer's task finishes.
      co_await std::move(viewing);
    }
  } catch (const std::exception&) {
    failed = true;
  }
  // The private copy goes in every outcome, also when the screen is gone.
  if (folder) {
    std::error_code ignored;
    // This form reports through the error code instead of throwing, so a failed removal does not
    // stop busy_ from being cleared below.
    std::filesystem::remove_all(*folder, ignored);
  }
  if (!ticket.holds()) co_return;
  if (failed) notice(kOpenFailed);
  setBusy(false);
}

// Does the work of save() and reports by exception. savedName refers to a local of save(), which
// waits for this task, and stays empty when the user dismisses the card dialog; save() reads that
// as nothing to announce.
platform::Task<void> DiroCloudOrbitScreen::saveTo(cloud::DiroOrbFile file, bool toSd, std::string& savedName) {
  // Every wait may outlast the screen: the ticket is checked before the screen is touched again.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::filesystem::path destination;
  std::shared_ptr<DiroOrbSdGuard> chosen;
  if (toSd) {
    platform::Task<std::vector<std::string>> finding = inputs_.findMounts();
    std::vector<std::string> mounts = co_await std::move(finding);
    ticket.check();
    const DiroOrbSdGuardDependencies sdDependencies = inputs_.services.sdDependencies;
    std::vector<std::shared_ptr<DiroOrbSdGuard>> guards;
    for (const std::string& mount : mounts) {
      platform::Task<std::shared_ptr<DiroOrbSdGuard>> capturing = captureOrbSdGuard(mount, sdDependencies);
      std::shared_ptr<DiroOrbSdGuard> guard = co_await std::move(capturing);
      // A mount for which no guard could be captured is left out, so the dialog offers just the
      // others.
      if (guard) guards.push_back(std::move(guard));
    }
    ticket.check();
    if (guards.empty()) throw StateError("No SD card mounted");
    auto options = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    for (std::size_t i = 0; i < guards.size(); ++i) {
      // The row's value is its index in `guards`, which is why the dialog's answer is read as
      // std::size_t and used directly with at().
      options->pack_start(orbChoiceRow("media-flash-symbolic", diroFileName(guards[i]->mount()), "",
                                       "cloud-orbit-sd-" + std::to_string(i), i),
                          Gtk::PACK_SHRINK);
    }
    ui::AlertDialog dialog;
    dialog.title = "Save to SD Card";
    dialog.content = std::move(options);
    dialog.scrollable = true;
    ui::RouteResult picked = ui::showAlertDialog(*this, std::move(dialog), {.key = "cloud-orbit-sd-dialog"});
    std::optional<std::size_t> index = co_await picked.as<std::size_t>();
    ticket.check();
    if (!index) co_return;
    chosen = guards.at(*index);
    // The dialog may have been open for a long time, so the card is checked again before anything
    // is written to it.
    platform::Task<void> validating = chosen->validate();
    co_await std::move(validating);
    ticket.check();
    destination = chosen->mount();
  } else {
    platform::Task<std::string> finding = inputs_.services.findDownloads(inputs_.home);
    destination = co_await std::move(finding);
    ticket.check();
  }
  // Choosing a card or finding the folder can outlast the account, so this is tested before the
  // download is asked for.
  if (!current()) throw StateError("Account changed");
  platform::Task<Download> streaming = streamOf(file);
  Download download = co_await std::move(streaming);
  // The cancel comes first because ticket.check() throws and ends the method; reversed, the stream
  // would be left uncancelled.
  if (!ticket.holds()) {
    platform::Task<void> stopping = download.stream->cancel();
    co_await std::move(stopping);
    ticket.check();
  }
  // An SD save also passes the guard's validator, so the card can be checked during the writing.
  // For Downloads an empty check is passed.
  platform::Task<std::filesystem::path> saving =
      cloud::diroSaveOrbDownload(inputs_.accountCurrent, destination, download.sizeBytes, file.name,
                                 std::move(download.stream), chosen ? chosen->validator() : DiroStorageCheck());
  std::filesystem::path saved = co_await std::move(saving);
  if (chosen) {
    // The file stays where it was written when the card changed only now.
    platform::Task<void> validating = chosen->validate();
    co_await std::move(validating);
  }
  ticket.check();
  // Without this a save that ended under another account would be announced as done.
  if (!current()) throw StateError("Account changed");
  savedName = saved.filename().string();
}

// Wraps saveTo() with the busy state and the closing notice. Nothing is said when the dialog was
// dismissed.
platform::Task<void> DiroCloudOrbitScreen::save(cloud::DiroOrbFile file, bool toSd) {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  setBusy(true);
  std::string savedName;
  bool failed = false;
  try {
    platform::Task<void> saving = saveTo(file, toSd, savedName);
    co_await std::move(saving);
  } catch (const platform::GuardLost&) {
    // The screen's ticket is gone, so there is neither a notice to show nor a busy state to clear.
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  if (!ticket.holds()) co_return;
  if (failed) {
    notice(toSd ? kSdSaveFailed : kDownloadsSaveFailed);
  } else if (!savedName.empty()) {
    notice("Saved " + savedName + " to " + (toSd ? "SD Card" : "Downloads") + ".");
  }
  setBusy(false);
}

// busy_ is raised only after a file is picked, so the screen does not appear blocked behind the
// picker; that is why it is tested before and after.
platform::Task<void> DiroCloudOrbitScreen::upload() {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<std::optional<std::filesystem::path>> picking = inputs_.services.handoffs.pickFile(*this, inputs_.home);
  std::optional<std::filesystem::path> file = co_await std::move(picking);
  ticket.check();
  if (!file || !shown() || busy_) co_return;
  setBusy(true);
  // Fixed before the wait so that the upload goes to the Orbit shown when the file was picked.
  const std::string id = orbit_.id();
  std::optional<std::string> failure;
  try {
    if (!current()) throw StateError("Account changed");
    platform::Task<cloud::DiroOrbFile> uploading = inputs_.cloud->uploadFile(id, *file);
    co_await std::move(uploading);
    ticket.check();
    if (!current()) throw StateError("Account changed");
    // Starts the read without waiting for it. The new list arrives on its own after busy_ has been
    // cleared.
    refresh(true);
  } catch (const cloud::DiroOrbUploadException& error) {
    // The file is in the cloud even though its record could not be confirmed: show it.
    if (error.issue() == cloud::DiroOrbUploadIssue::finalizationPending && ticket.holds() && current()) refresh(true);
    failure = error.userMessage();
  } catch (const std::exception&) {
    // Also reached when ticket.check() throws inside the try, but then the ticket test below
    // returns before the sentence is shown.
    failure = kUploadFailed;
  }
  if (!ticket.holds()) co_return;
  if (failure) notice(*failure);
  setBusy(false);
}

// Offers the files of the last listing as choices, or an empty set when there is none, and leaves
// the work to the chooser.
platform::Task<void> DiroCloudOrbitScreen::chooseDirav() {
  std::vector<protection::pages::DiroDiravChoice> choices;
  if (last_) {
    for (const cloud::DiroOrbFile& file : last_->files) {
      choices.push_back({std::nullopt, file.name, protection::DiroDiravTarget{"cloud", file.id}});
    }
  }
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<std::optional<protection::DiroDiravTarget>> choosing =
      inputs_.services.handoffs.chooseDirav(*this, inputs_.auth, std::move(choices));
  // The answer is not used. The files may have been changed while the chooser was open, so the
  // Orbit is read again whatever came back.
  co_await std::move(choosing);
  ticket.check();
  if (shown()) refresh(true);
}

// Asks first, then deletes the Orbit now shown and goes up a level. An Orbit whose last listing
// has child folders gets a dialog with no delete button.
platform::Task<void> DiroCloudOrbitScreen::deleteOrbit() {
  if (busy_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // A copy, because orbit_ may name another Orbit by the time the dialog or the request is done.
  const DiroOrbitRecord target = orbit_;
  const bool hasChildren = last_ && !last_->folders.empty();
  ui::AlertDialog dialog;
  dialog.scrollable = true;
  if (hasChildren) {
    dialog.title = "Cannot delete \u201C" + target.name() + "\u201D yet";
    dialog.message = "Move or delete the child Cloud Orbits first.";
    // Carries no value, so the answer is empty and the test below returns.
    dialog.actions.push_back({.label = "Close", .key = "cloud-orbit-close-delete"});
  } else {
    dialog.title = "Delete \u201C" + target.name() + "\u201D?";
    dialog.message = "This permanently deletes the Cloud Orbit and its cloud files. Local and SD files are not affected.";
    dialog.actions.push_back({.label = "Cancel", .value = false, .key = "cloud-orbit-cancel-delete"});
    dialog.actions.push_back({.label = "Delete", .value = true, .key = "cloud-orbit-confirm-delete", .filled = true});
  }
  ui::RouteResult answered = ui::showAlertDialog(*this, std::move(dialog), {.key = "cloud-orbit-delete-dialog"});
  std::optional<bool> confirmed = co_await answered.as<bool>();
  ticket.check();
  // hasChildren is tested again here, so the request cannot follow from the dialog that merely
  // explains. Closing the dialog in another way counts as a no.
  if (hasChildren || !confirmed || !*confirmed || !shown() || busy_) co_return;
  setBusy(true);
  bool failed = false;
  try {
    platform::Task<void> deleting = inputs_.cloud->deleteSphere(target.id());
    co_await std::move(deleting);
  } catch (const std::exception&) {
    failed = true;
  }
  if (!ticket.holds()) co_return;
  if (failed) {
    notice(kDeleteFailed);
  } else if (orbit_.id() == target.id()) {
    // Cleared before up(), which may close the sheet and otherwise reads the parent; the parent's
    // card is then built with its buttons enabled.
    setBusy(false);
    up();
    co_return;
  }
  setBusy(false);
}

}  // namespace diro::files::orbs
