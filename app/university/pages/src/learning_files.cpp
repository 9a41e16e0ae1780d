/*
 * Browses folders page by page and gathers the paths of ticked documents until the route closes
 * with them. Each move goes through showPage(), which clears the rows and starts a load; list()
 * then reads the folder on a worker and fills entries_, from which entryRow() builds the rows.
 * Ticks live in selected_, apart from the rows, so they survive a change of folder or page.
 * refreshControls() brings the buttons and the path in line after each of these steps.
 */
#include "learning_files.h"

#include "university_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/platform/worker.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>

#include <gtkmm/checkbutton.h>
#include <gtkmm/image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace diro::university::detail {
namespace {

// The folder without a trailing "/" (except the root itself).
std::string plainFolder(const std::string& folder) {
  // Works on the text alone, without touching the disk: "/a/./b/../c/" becomes "/a/c/" and the
  // loop then makes it "/a/c". The size test keeps the root's only slash.
  std::string plain = std::filesystem::path(folder).lexically_normal().string();
  while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
  return plain.empty() ? "/" : plain;
}

std::string startingFolder() {
  const char* home = std::getenv("HOME");
  // An unset HOME and an empty one both start at the root.
  return home && *home ? plainFolder(home) : "/";
}

}  // namespace

LearningFiles::LearningFiles(std::shared_ptr<platform::Listenable> controller, CurrentUser currentUser)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(std::move(controller)),
      currentUser_(std::move(currentUser)),
      folder_(startingFolder()),
      list_(entries_, [this](int index) { return entryRow(index); }, ui::ListViewOptions{.rowSpacing = 4}) {
  ui::setKey(*this, "learning-files");
  get_style_context()->add_class("diro-scaffold");
  if (currentUser_) initialUser_ = currentUser_();

  // From "/home/a" this goes to "/home", then to "/". The root is its own parent, and
  // refreshControls() disables the button there.
  parent_ = &universityIconButton("go-up-symbolic", "Parent folder", "learning-files-parent", [this] {
    openFolder(std::filesystem::path(folder_).parent_path().string());
  });
  auto* title = Gtk::make_managed<Gtk::Label>("Choose Documents");
  title->set_xalign(0);
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = title, .actions = {parent_}}),
             Gtk::PACK_SHRINK);

  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  body->property_margin() = 16;
  path_ = &universityText(*this, "");
  ui::setKey(*path_, "learning-files-path");
  path_->set_lines(2);
  // Cutting the middle keeps both the start of a long path and its innermost folder readable.
  path_->set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  body->pack_start(*path_, Gtk::PACK_SHRINK);

  ui::setKey(list_, "learning-files-list");
  list_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  list_.set_vexpand(true);
  // load() runs list() through this view. The failure sentence is left empty because the retry
  // label itself says what went wrong.
  listing_ = std::make_unique<ui::LoadStateView>(
      list_, [this](const platform::LifetimeTicket& ticket) { return list(ticket); },
      ui::LoadStateOptions{.key = "learning-files-load",
                           .failureSentence = "",
                           .fixedFailureSentence = true,
                           .retryLabel = "Unable to read folder. Retry"});
  listing_->set_vexpand(true);
  body->pack_start(*listing_, Gtk::PACK_EXPAND_WIDGET);

  auto* turns = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  turns->set_homogeneous(true);
  previous_ = &universityButton("Previous", "learning-files-previous", "diro-outlined", [this] { showPage(page_ - 1); });
  next_ = &universityButton("Next", "learning-files-next", "diro-outlined", [this] { showPage(page_ + 1); });
  turns->pack_start(*previous_, Gtk::PACK_EXPAND_WIDGET);
  turns->pack_start(*next_, Gtk::PACK_EXPAND_WIDGET);
  body->pack_start(*turns, Gtk::PACK_SHRINK);
  upload_ = &universityButton("", "learning-files-upload", "diro-filled", [this] { close(selected_); });
  body->pack_start(*upload_, Gtk::PACK_SHRINK);
  pack_start(*body, Gtk::PACK_EXPAND_WIDGET);

  // The browser belongs to the user it was opened for.
  if (controller_) {
    // Without a currentUser_ there is nothing to compare, so account changes do not close the
    // browser.
    account_ = controller_->listen([this] {
      if (currentUser_ && currentUser_() != initialUser_.value_or("")) close(std::nullopt);
    });
  }
  show_all_children();
  // Comes last because showPage() uses the controls and listing_, which must all exist by then.
  openFolder(folder_);
}

LearningFiles::~LearningFiles() { account_ = {}; }

void LearningFiles::openFolder(std::string folder) {
  // The plain form matters beyond display: refreshControls() recognises the root by comparing with
  // exactly "/".
  folder_ = plainFolder(folder);
  showPage(0);
}

void LearningFiles::showPage(int page) {
  page_ = std::max(0, page);
  // Until the new listing arrives it is unknown whether another page follows, so Next stays
  // disabled. Clearing the rows keeps the old folder's entries from standing under the new path.
  hasNext_ = false;
  entries_.assign({});
  refreshControls();
  listing_->load();
}

platform::Task<void> LearningFiles::list(const platform::LifetimeTicket& ticket) {
  // The worker gets copies of the folder and page, since the members may change on the interface's
  // thread while it reads.
  const std::string folder = folder_;
  const int page = page_;
  auto reading = [folder, page] { return listLearningFolder(folder, page); };
  platform::Task<LearningFolderPage> listing = platform::runOnWorker(std::move(reading));
  LearningFolderPage listed = co_await std::move(listing);
  // Checked before any member is written, so a listing whose ticket no longer holds changes
  // nothing.
  ticket.check();
  hasNext_ = listed.hasNext;
  entries_.assign(std::move(listed.entries));
  refreshControls();
}

std::unique_ptr<Gtk::Widget> LearningFiles::entryRow(int index) {
  const LearningFolderEntry& entry = entries_.at(index);
  if (entry.folder) {
    auto row = std::make_unique<Gtk::Button>();
    row->get_style_context()->add_class("diro-text");
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    content->pack_start(*Gtk::make_managed<Gtk::Image>("folder-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR), Gtk::PACK_SHRINK);
    Gtk::Label& name = universityText(*this, entry.name);
    content->pack_start(name, Gtk::PACK_EXPAND_WIDGET);
    row->add(*content);
    // The handler needs its own copy: entry refers into entries_, whose contents showPage()
    // replaces.
    const std::string path = entry.path;
    row->signal_clicked().connect(sound::DiroOsSoundControls::press(*row, [this, path] { openFolder(path); }));
    row->show_all();
    return row;
  }
  auto row = std::make_unique<Gtk::CheckButton>();
  Gtk::Label& name = universityText(*this, entry.name);
  row->add(name);
  // Restores the tick of a document chosen earlier. This must come before the toggled handler is
  // connected, or building the row would count as a press by the user.
  row->set_active(std::find(selected_.begin(), selected_.end(), entry.path) != selected_.end());
  const std::string path = entry.path;
  // The plain pointer is enough, as the handler hangs on this button's own signal and goes with
  // it.
  Gtk::CheckButton* box = row.get();
  std::function<void(std::optional<bool>)> ticked =
      sound::DiroOsSoundControls::checkbox(*row, [this, path](std::optional<bool> on) { toggle(path, on.value_or(false)); });
  row->signal_toggled().connect([box, ticked] { ticked(box->get_active()); });
  row->show_all();
  return row;
}

// The searches make a repeated tick or untick harmless, so no path is held twice. Unticking b in
// a, b, c and ticking it again gives a, c, b.
void LearningFiles::toggle(const std::string& path, bool ticked) {
  auto found = std::find(selected_.begin(), selected_.end(), path);
  if (ticked && found == selected_.end()) selected_.push_back(path);
  if (!ticked && found != selected_.end()) selected_.erase(found);
  refreshControls();
}

void LearningFiles::refreshControls() {
  parent_->set_sensitive(folder_ != "/");
  path_->set_text(folder_);
  previous_->set_sensitive(page_ > 0);
  next_->set_sensitive(hasNext_);
  // The count covers ticks in all folders and pages visited, not just the rows in view.
  upload_->set_label("Upload " + std::to_string(selected_.size()) + " documents");
  upload_->set_sensitive(!selected_.empty());
}

void LearningFiles::close(std::optional<std::vector<std::string>> chosen) {
  // Stops listening first, so an account change during the closing cannot close the route a second
  // time.
  account_ = {};
  ui::Route* route = ui::Route::maybeOf(*this);
  if (!route) return;
  // Without a value the route closes empty-handed, which chooseDocuments() turns into an empty
  // list.
  if (chosen) {
    route->close(std::move(*chosen));
  } else {
    route->close();
  }
}

}  // namespace diro::university::detail
