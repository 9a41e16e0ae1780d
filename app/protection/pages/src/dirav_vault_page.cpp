/*
 * Lists the protected cloud files of the signed-in account and runs the actions on them: add or
 * resume, open, save a copy, share and cancel. load fills files_ and sets listing_, and build
 * turns the account state and listing_ into one of four views. Rows start coroutines that hold the
 * page busy while they work, so a second action returns at once. After a wait they check a ticket
 * before touching the page, which may have closed. Listings have their own lifetime, loads_, so a
 * new one can void an older one without stopping an action.
 */
#include "dirav_parts.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/files/user_directories.h>
#include <diro/protection/dirav_opening.h>
#include <diro/protection/pages/dirav_cloud_import.h>
#include <diro/protection/pages/dirav_vault_page.h>
#include <diro/protection/pages/dirav_viewer.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/media_query.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>

#include <gtkmm/image.h>
#include <gtkmm/overlay.h>
#include <gtkmm/spinner.h>

namespace diro::protection::pages {
namespace {

using platform::Json;

// A missing key and a value of another type both give an empty string, so {"id": 7} has no id text
// and nothing is thrown.
std::string textOf(const Json& entry, const char* key) {
  auto found = entry.find(key);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Any other phase, or none at all, counts as an unfinished upload.
bool isReady(const Json& entry) { return textOf(entry, "phase") == "ready"; }

std::string layersLine(const Json& entry) {
  std::string line = "Dirav ";
  bool first = true;
  // Layers [1, 3] give "Dirav 1 + 3". Entries that are not integers are skipped before first
  // changes, so [null, 2] gives "Dirav 2" without a leading plus.
  for (const Json& layer : entry.value("layers", Json::array())) {
    if (!layer.is_number_integer()) continue;
    line += (first ? "" : " + ") + std::to_string(layer.get<int>());
    first = false;
  }
  return line;
}

// The name of the viewed copy: one path component inside the private directory.
std::string viewName(std::string name) {
  // Both kinds of slash are replaced, so "plans/may\draft.txt" becomes "plans_may_draft.txt".
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  return name;
}

Gtk::Widget& icon(const char* name) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  image->set_pixel_size(24);
  return *image;
}

}  // namespace

DiroDiravVaultPage::DiroDiravVaultPage(std::shared_ptr<accounts::DiroAuthController> auth, std::string home,
                                       DiroDiravPickFile pickFile, DiroDiravVaultPageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), auth_(std::move(auth)), home_(std::move(home)),
      pickFile_(std::move(pickFile)), options_(std::move(options)),
      files_([](const Json& entry) { return "dirav-vault-file-" + textOf(entry, "id"); }) {
  ui::setKey(*this, "dirav-vault");
  get_style_context()->add_class("diro-scaffold");
  try {
    // On an exception vault_ stays null. current() tests for that first, and build then shows only
    // the sign-in text.
    vault_ = DiroDiravVault::auth(auth_, options_.services.client, options_.services.vault);
  } catch (const std::exception&) {
    // Opened without a signed-in user: the page says to sign in, and never binds later.
  }

  refreshButton_ = &dashboard::diroIconButton("view-refresh-symbolic", "Refresh Dirav", "dirav-vault-refresh");
  refreshButton_->signal_clicked().connect(sound::DiroOsSoundControls::press(*refreshButton_, [this] { refresh(); }));
  auto* title = Gtk::make_managed<Gtk::Label>("Dirav");
  title->get_style_context()->add_class("diro-app-bar-title");
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(
                 dashboard::DiroAppBar::Options{.title = title, .actions = {refreshButton_}}),
             Gtk::PACK_SHRINK);

  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The plain pointer is taken before ownership moves into the frame below; build refills this box
  // for the life of the page.
  content_ = content.get();
  content_->set_vexpand(true);
  dashboard::DiroDashModuleFrame::Options frame;
  frame.maxWidth = 1120;
  frame.valign = Gtk::ALIGN_FILL;
  auto* body = Gtk::make_managed<dashboard::DiroDashModuleFrame>(std::move(content), frame);
  body->set_vexpand(true);
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  overlay->add(*body);
  addButton_ = &parts::button("Add file", "dirav-vault-add", "diro-filled", "list-add-symbolic");
  addButton_->set_halign(Gtk::ALIGN_END);
  addButton_->set_valign(Gtk::ALIGN_END);
  addButton_->set_margin_end(16);
  addButton_->set_margin_bottom(16);
  // Keeps the show_all calls from revealing the button to a signed-out user; build alone decides
  // whether it is visible.
  addButton_->set_no_show_all(true);
  addButton_->signal_clicked().connect([this] { lifetime_.spawn(add(std::nullopt), "Dirav add file"); });
  overlay->add_overlay(*addButton_);
  pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);

  // An account change only asks for a rebuild. build checks the account again and hides the list
  // when it no longer matches the vault.
  accountListener_ = auth_->listen([this] { rebuild_.ask(); });
  show_all();
  if (current()) lifetime_.spawn(load(), "Dirav listing");
  build();
}

// Drops a queued rebuild and voids the tickets of running listings and actions, so that none of
// them returns to the destroyed page.
DiroDiravVaultPage::~DiroDiravVaultPage() {
  rebuild_.cancel();
  loads_.end();
  lifetime_.end();
}

// True only while the account this vault was opened for is still the one signed in. The null test
// must come first, as a page opened signed out has no vault.
bool DiroDiravVaultPage::current() const { return vault_ && vault_->client()->isCurrentAccount(); }

// The wide layout needs both a community palette and enough width; a wide window without the
// palette keeps the plain rows.
bool DiroDiravVaultPage::tablet() const {
  return dashboard::diroCommunityPalette(*this) != nullptr &&
         ui::MediaQuery::of(*this).width >= dashboard::DiroDashModuleFrame::kTabletWidth;
}

void DiroDiravVaultPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // Compared with the layout last built, so a rebuild is asked for only when the width crosses the
  // limit. It is queued because replacing children during their own allocation would disturb the
  // layout pass.
  if (tablet() != tablet_) rebuild_.ask();
}

// Builds the content from scratch out of the account state, listing_, busy_ and the width. It
// starts no loading itself, so it can be repeated at any time.
void DiroDiravVaultPage::build() {
  tablet_ = tablet();
  parts::clear(*content_);
  // Clearing the box destroyed the widgets behind these pointers. setBusy and load test them for
  // null, so they must be reset even when the next view has no list.
  list_ = nullptr;
  emptyText_ = nullptr;
  const bool signedIn = current();
  addButton_->set_visible(signedIn);
  addButton_->set_sensitive(!busy_);
  refreshButton_->set_sensitive(!busy_);
  // Tested before listing_, so that rows loaded for an earlier account are not shown after a
  // sign-out or a switch.
  if (!signedIn) {
    Gtk::Label& signIn = ui::wrappingLabel("Sign in to your account to open Dirav.", "diro-body-large");
    signIn.set_justify(Gtk::JUSTIFY_CENTER);
    signIn.set_xalign(0.5);
    signIn.set_valign(Gtk::ALIGN_CENTER);
    ui::setKey(signIn, "dirav-vault-signed-out");
    content_->pack_start(signIn, Gtk::PACK_EXPAND_WIDGET);
  } else if (listing_ == Listing::loading) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    spinner->set_halign(Gtk::ALIGN_CENTER);
    spinner->set_valign(Gtk::ALIGN_CENTER);
    ui::setKey(*spinner, "dirav-vault-loading");
    content_->pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
  } else if (listing_ == Listing::failed) {
    Gtk::Button& retry = parts::button("Dirav cloud is unavailable. Retry", "dirav-vault-retry", "diro-text");
    retry.set_halign(Gtk::ALIGN_CENTER);
    retry.set_valign(Gtk::ALIGN_CENTER);
    retry.signal_clicked().connect([this] { refresh(); });
    content_->pack_start(retry, Gtk::PACK_EXPAND_WIDGET);
  } else {
    // Room below the last row for the floating button.
    list_ = Gtk::make_managed<ui::ListView>(
        files_, [this](int index) { return buildRow(files_.at(index)); },
        ui::ListViewOptions{.header = buildHeader(),
                            .rowSpacing = tablet_ ? 0 : 4,
                            .padding = {16, 16, 16, 96},
                            .onRefresh = [this]() -> platform::Task<void> { co_await load(); },
                            .refreshIndicatorKey = "dirav-vault-pull"});
    ui::setKey(*list_, "dirav-vault-list");
    list_->set_vexpand(true);
    list_->set_sensitive(!busy_);
    content_->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  }
  content_->show_all();
  // Must follow show_all, which passes over the empty text. buildHeader set the pointer while the
  // list was being made; in the other views it is still null.
  if (emptyText_) emptyText_->set_visible(files_.count() == 0);
}

// Also stores emptyText_, which points into the returned widget. The pointer is valid only as long
// as the list that takes over the header, and build resets it before each new one.
std::unique_ptr<Gtk::Widget> DiroDiravVaultPage::buildHeader() {
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  row->pack_start(icon("weather-overcast-symbolic"), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  texts->pack_start(ui::wrappingLabel("Your protected cloud files", "diro-title-medium"), Gtk::PACK_SHRINK);
  texts->pack_start(ui::wrappingLabel("Add files from your phone. After protection is confirmed, you can choose to "
                                      "delete the phone copy.",
                                      "diro-body-medium"),
                    Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  row->set_margin_bottom(8);
  header->pack_start(*row, Gtk::PACK_SHRINK);
  Gtk::Label& empty = ui::wrappingLabel("Your Dirav orbit is empty. Add a file to lock it in the cloud.");
  ui::setKey(empty, "dirav-vault-empty");
  // Hidden until build or load has counted the files.
  empty.set_no_show_all(true);
  emptyText_ = &empty;
  header->pack_start(empty, Gtk::PACK_SHRINK);
  header->show_all();
  return header;
}

// Makes one row with two separate buttons, a wide one that opens or resumes and a small one for
// the menu. The id goes into the keys, which tells the rows apart.
std::unique_ptr<Gtk::Widget> DiroDiravVaultPage::buildRow(const Json& entry) {
  const std::string id = textOf(entry, "id");
  const bool ready = isReady(entry);
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* tap = Gtk::make_managed<Gtk::Button>();
  tap->set_relief(Gtk::RELIEF_NONE);
  ui::setKey(*tap, "dirav-vault-open-" + id);
  auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  inside->pack_start(icon(ready ? "changes-prevent-symbolic" : "go-up-symbolic"), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(ui::wrappingLabel(textOf(entry, "name"), "diro-title-small"), Gtk::PACK_SHRINK);
  texts->pack_start(ui::wrappingLabel(ready ? layersLine(entry) : "Upload incomplete · tap to resume",
                                      "diro-body-small"),
                    Gtk::PACK_SHRINK);
  inside->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  tap->add(*inside);
  // The handler keeps its own copy of the entry, because a new listing may replace the contents of
  // files_ while the row or its action is still in use.
  tap->signal_clicked().connect([this, entry] { lifetime_.spawn(open(entry), "Dirav open"); });
  row->pack_start(*tap, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& menu = dashboard::diroIconButton("view-more-symbolic", "File actions", "dirav-vault-menu-" + id);
  menu.set_valign(Gtk::ALIGN_CENTER);
  menu.set_relief(Gtk::RELIEF_NONE);
  menu.signal_clicked().connect([this, entry] { lifetime_.spawn(fileActions(entry), "Dirav file actions"); });
  row->pack_start(menu, Gtk::PACK_SHRINK);
  row->show_all();
  // Captures nothing, so the wrapper may keep the function and call it after buildRow has
  // returned.
  auto card = [](Gtk::Container& slot) -> Gtk::Widget* {
    auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
        .insets = dashboard::DiroDashSurfaceInsets::all(8)});
    surface->set_margin_bottom(12);
    ui::setKey(*surface, "dirav-vault-card");
    surface->add(slot);
    surface->show_all();
    return surface;
  };
  return std::make_unique<dashboard::DiroDashResponsiveChrome>(tablet_, std::move(row), card);
}

// Changes the existing widgets instead of rebuilding, so the list keeps its place while an action
// runs. build applies the same flag to the widgets it makes.
void DiroDiravVaultPage::setBusy(bool busy) {
  busy_ = busy;
  addButton_->set_sensitive(!busy);
  refreshButton_->set_sensitive(!busy);
  // There is no list while signed out, loading or failed.
  if (list_) list_->set_sensitive(!busy);
}

void DiroDiravVaultPage::snack(const std::string& message) { ui::showSnackBar(*this, {.message = message}); }

// Shows the spinner at once and then loads. Setting loading first also makes sure that load sees a
// changed state at its end and asks for the rebuild that removes the spinner.
void DiroDiravVaultPage::refresh() {
  if (!current()) return;
  listing_ = Listing::loading;
  build();
  lifetime_.spawn(load(), "Dirav listing");
}

// Reads the files and records the outcome. Pulling the list down calls this directly, without the
// spinner, so the old rows stay visible until the new ones arrive.
platform::Task<void> DiroDiravVaultPage::load() {
  // A newer listing replaces one still on its way.
  loads_.nextGeneration();
  // Taken after the generation moves on: the older listing's ticket is void and this one holds. If
  // two loads overlap, only the later one writes its result, whichever answer comes first.
  const platform::LifetimeTicket ticket = loads_.ticket();
  const Listing before = listing_;
  try {
    std::vector<Json> entries = co_await vault_->files();
    if (!ticket.holds()) co_return;
    files_.assign(std::move(entries));
    listing_ = Listing::ready;
    // Needed when ready stays ready, because no rebuild follows then and the empty text would keep
    // its old state.
    if (emptyText_) emptyText_->set_visible(files_.count() == 0);
  } catch (const std::exception&) {
    // A late failure must not replace the result of a newer listing either.
    if (!ticket.holds()) co_return;
    listing_ = Listing::failed;
  }
  // From loading to ready or failed the view has to change. From ready to ready, files_ already
  // has the new entries and no rebuild is needed.
  if (listing_ != before) rebuild_.ask();
}

// Lets the user pick a file and imports it. Without pending this is a new upload; with an entry it
// resumes that one, and the file has to be picked again.
platform::Task<void> DiroDiravVaultPage::add(std::optional<Json> pending) {
  if (busy_ || !pickFile_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<std::filesystem::path> file = co_await pickFile_(*this);
  // Nothing was picked, or the page closed while the picker was open.
  if (!file || !ticket.holds()) co_return;
  DiroDiravImportOptions options{.pending = std::move(pending)};
  auto importing = showDiroDiravCloudImport(*this, auth_, *file, home_, std::move(options), options_.services);
  co_await std::move(importing);
  // The import's result is not looked at. The listing is read again either way, since an import
  // that stopped halfway may have left an unfinished entry.
  if (ticket.holds()) refresh();
}

// Unlocks one cloud file and gives its bytes, or nothing when the unlocking yields none. The entry
// is a reference, so the caller must keep it alive across the wait; open and savePhone do so by
// holding it as their own parameter.
platform::Task<std::optional<platform::Bytes>> DiroDiravVaultPage::plainBytes(const Json& entry) {
  const DiroDiravTarget target{"cloud", textOf(entry, "id")};
  // Taken before the wait: the page (and its vault) may be gone when the bytes come.
  const auto client = vault_->client();
  auto unlocking = diroDiravCloudBytes(*this, auth_, target, options_.services);
  std::optional<platform::Bytes> plain = co_await std::move(unlocking);
  // Asks the client once more before the bytes are handed out. An exception from it discards them
  // and ends in the caller's catch.
  client->check();
  co_return plain;
}

// Opens a ready file in the viewer, or resumes an unfinished upload, which is why both menus can
// use the same action.
platform::Task<void> DiroDiravVaultPage::open(Json entry) {
  if (busy_) co_return;
  // Handled before setBusy, because add returns at once on a busy page and the resume would do
  // nothing.
  if (!isReady(entry)) {
    std::optional<Json> pending = std::move(entry);
    auto resuming = add(std::move(pending));
    co_await std::move(resuming);
    co_return;
  }
  setBusy(true);
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    std::optional<platform::Bytes> plain = co_await plainBytes(entry);
    if (plain && ticket.holds()) {
      // The viewing callbacks get the watch, the account controller and the client as copies. None
      // of them holds the page, which may close while the viewer is open.
      auto page = std::make_shared<parts::WidgetWatch>(*this);
      auto auth = auth_;
      auto client = vault_->client();
      DiroDiravViewing viewing;
      viewing.sameAccount = [client] { return client->isCurrentAccount(); };
      viewing.show = [page, auth](std::filesystem::path path) { return parts::showViewerOver(page, auth, std::move(path)); };
      viewing.runTool = options_.services.runTool;
      if (options_.services.temporaryRoot) viewing.temporaryRoot = *options_.services.temporaryRoot;
      std::string prefix = kDiravCloudViewPrefix;
      auto viewingCopy = diroViewDiravBytes(std::move(viewing), std::move(prefix), viewName(textOf(entry, "name")),
                                            std::move(*plain));
      // The page stays busy until the viewing has ended, so no second file is opened from the list
      // meanwhile.
      co_await std::move(viewingCopy);
    }
  } catch (const std::exception&) {
    if (ticket.holds()) snack("Unlock was cancelled or the cloud file is unavailable.");
  }
  // Reached after success, after an exception and when no bytes came. Leaving this out on one of
  // those ways would keep the list disabled.
  if (ticket.holds()) setBusy(false);
}

// Unlocks the file first and looks for the downloads folder only once there are bytes to write.
// When the unlocking yields nothing, it ends without a message.
platform::Task<void> DiroDiravVaultPage::savePhone(Json entry) {
  if (busy_) co_return;
  setBusy(true);
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    std::optional<platform::Bytes> plain = co_await plainBytes(entry);
    if (plain && ticket.holds()) {
      auto finding = files::loadDiroDownloads(home_);
      std::string downloads = co_await std::move(finding);
      if (!ticket.holds()) co_return;  // the page may have closed while the folder was found
      auto saving = vault_->savePhoneCopy(entry, downloads, std::move(*plain));
      const std::filesystem::path saved = co_await std::move(saving);
      // The copy may finish after the page has closed; it stays saved and only the message is
      // dropped.
      if (ticket.holds()) snack("Saved an unlocked phone copy to " + saved.string() + ".");
    }
  } catch (const std::exception&) {
    if (ticket.holds()) snack("The phone copy could not be saved. Your protected cloud file remains.");
  }
  if (ticket.holds()) setBusy(false);
}

// Describes the cloud file in the form the share callback takes and waits for it. Without that
// callback the action does nothing, and the menu does not offer it.
platform::Task<void> DiroDiravVaultPage::share(Json entry) {
  if (busy_ || !options_.share) co_return;
  setBusy(true);
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  cloud::DiroOrbFile file;
  file.id = textOf(entry, "id");
  // The uid comes from the vault's client, so the file is described under the account the vault
  // was opened for.
  file.uid = vault_->client()->uid();
  file.sphereId = "dirav";
  file.name = textOf(entry, "name");
  file.sizeBytes = entry.value("bytes", Json(0)).is_number_integer() ? entry["bytes"].get<std::int64_t>() : 0;
  file.dirav = true;
  try {
    auto sending = options_.share(*this, auth_, std::move(file));
    co_await std::move(sending);
  } catch (const std::exception&) {
    // The share dialog reports its own outcome.
  }
  if (ticket.holds()) setBusy(false);
}

platform::Task<void> DiroDiravVaultPage::cancelImport(Json entry) {
  if (busy_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  ui::AlertDialog alert{
      .title = "Cancel this upload?",
      .message = "The phone file is kept. Only this unfinished cloud upload will be removed.",
      .actions = {{.label = "Keep upload", .value = false, .key = "dirav-vault-keep-upload"},
                  {.label = "Cancel upload", .value = true, .key = "dirav-vault-cancel-upload", .filled = true}}};
  ui::RouteResult answered = ui::showAlertDialog(*this, std::move(alert), {.key = "dirav-vault-cancel-dialog"});
  const std::optional<bool> sure = co_await answered.as<bool>();
  // A dialog dismissed without an answer gives an empty optional, which differs from true, so the
  // upload is kept.
  if (sure != true || !ticket.holds()) co_return;
  // Set only after the user has agreed; keeping the upload leaves the page as it was.
  setBusy(true);
  try {
    auto cancelling = vault_->cancel(entry);
    co_await std::move(cancelling);
    // Builds the loading view while busy_ is still true, with its buttons disabled. The
    // setBusy(false) at the end enables them again.
    if (ticket.holds()) refresh();
  } catch (const std::exception&) {
    if (ticket.holds()) snack("This upload could not be cancelled yet. The phone file is kept.");
  }
  if (ticket.holds()) setBusy(false);
}

// The row's menu: the actions of a ready copy, or of an unfinished import.
platform::Task<void> DiroDiravVaultPage::fileActions(Json entry) {
  if (busy_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const bool ready = isReady(entry);
  // Each pair is the label and the value that closes the menu. Open and Resume upload share
  // "open", because open tells the two cases apart by the phase.
  std::vector<std::pair<const char*, const char*>> actions =
      ready ? std::vector<std::pair<const char*, const char*>>{{"Open", "open"}, {"Save phone copy", "save"}}
            : std::vector<std::pair<const char*, const char*>>{{"Resume upload", "open"}, {"Cancel upload", "cancel"}};
  if (ready && options_.share) actions.emplace_back("Send copy", "share");
  auto menu = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  menu->set_border_width(16);
  ui::setKey(*menu, "dirav-vault-actions");
  for (const auto& [label, value] : actions) {
    Gtk::Button& item = parts::button(label, std::string("dirav-vault-action-") + value, "diro-text");
    item.set_halign(Gtk::ALIGN_START);
    // Copied into a std::string, the type the route's result is read as below; closing with the
    // bare character pointer would pass another type.
    item.signal_clicked().connect([&item, value = std::string(value)] {
      if (ui::Route* route = ui::Route::maybeOf(item)) route->close(value);
    });
    menu->pack_start(item, Gtk::PACK_SHRINK);
  }
  menu->show_all();
  ui::RouteResult chosen = ui::showDialog(*this, std::move(menu), {.key = "dirav-vault-actions-dialog"});
  const std::optional<std::string> action = co_await chosen.as<std::string>();
  if (!action || !ticket.holds()) co_return;
  // Only the chosen action is created, with "open" as the remaining case. busy_ is not set here,
  // because each action tests it first and would return without doing anything.
  platform::Task<void> step = *action == "save"     ? savePhone(std::move(entry))
                              : *action == "share"  ? share(std::move(entry))
                              : *action == "cancel" ? cancelImport(std::move(entry))
                                                    : open(std::move(entry));
  co_await std::move(step);
}

}  // namespace diro::protection::pages
