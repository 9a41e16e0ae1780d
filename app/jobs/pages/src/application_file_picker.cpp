/*
 * Lets the user walk through local folders one page at a time and closes its route with the path
 * of the chosen file. Changing folder, turning a page and retrying all go through open(), which
 * resets the state and spawns list(); list() fills entries_ and refresh() shows the result. A
 * click on a folder row leads back to open(), a click on a file row ends the visit. If the account
 * is no longer current, the route closes without a path.
 */
#include <diro/jobs/pages/application_file_picker.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/jobs/pages/application_parts.h>
#include <diro/jobs/resume_draft.h>
#include <diro/platform/lifetime.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/route.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <glibmm/main.h>

#include <cstdlib>

namespace diro::jobs {

namespace fs = std::filesystem;

class DiroApplicationFilePicker::State {
 public:
  // The widgets must exist before open(), which calls refresh(). Without a HOME variable the
  // listing starts at the root folder.
  State(DiroApplicationFilePicker& page, DiroJobsService service, std::shared_ptr<accounts::DiroAuthController> auth)
      : page_(page), service_(std::move(service)), auth_(std::move(auth)) {
    const char* home = std::getenv("HOME");
    folder_ = home ? fs::path(home) : fs::path("/");
    build();
    identitySubscription_ = auth_->listen([this] { identity(); });
    open(folder_, 0);
  }

  ~State() {
    // A folder click may have left an idle callback waiting that holds this object, so it has to
    // be disconnected before the members go.
    pendingOpen_.disconnect();
    lifetime_.end();
    identitySubscription_.cancel();
  }

 private:
  // The body is hidden first, then the route is closed without a value, which the page that opened
  // the picker reads as nothing chosen.
  void identity() {
    if (service_.isCurrent()) return;
    refresh();
    if (ui::Route* route = ui::Route::maybeOf(page_)) route->close();
  }

  // The folder is taken by value because retry and paging pass folder_ itself, which is assigned
  // in the first line. The page number counts from 0.
  void open(fs::path folder, std::size_t page) {
    folder_ = std::move(folder);
    pageNumber_ = page;
    pending_ = true;
    failed_ = false;
    more_ = false;
    entries_.assign({});
    // Makes the tickets of earlier listings invalid, so a slow answer for the previous folder
    // cannot fill this one. It must come before the spawn, because list() takes its ticket when it
    // starts.
    lifetime_.nextGeneration();
    refresh();
    lifetime_.spawn(list(), "Listing a resume folder");
  }

  platform::Task<void> list() {
    platform::LifetimeTicket ticket = lifetime_.ticket();
    std::vector<DiroResumeFolderEntry> listed;
    bool failed = false;
    try {
      auto listing = diroListResumeFolder(folder_, pageNumber_);
      listed = co_await std::move(listing);
    } catch (const std::exception& error) {
      if (platform::isLifetimeStop(std::current_exception())) throw;
      failed = true;
    }
    // Stands after the catch block so that a late failure is dropped just like a late result. No
    // member is changed before this line.
    ticket.check();
    pending_ = false;
    failed_ = failed;
    // One entry beyond kDiroResumeFolderPage is the sign that another page follows, and it is cut
    // off here. A listing of exactly that length has no next page, and neither has a failed one,
    // which is empty.
    more_ = listed.size() > kDiroResumeFolderPage;
    if (more_) listed.resize(kDiroResumeFolderPage);
    entries_.assign(std::move(listed));
    refresh();
  }

  void build() {
    auto& parent = dashboard::diroIconButton("go-up-symbolic", "Parent folder", "application-files-parent");
    parent_ = &parent;
    parent.signal_clicked().connect([this] {
      // The parent of "/" is "/" again, so without the first test the root would be listed anew.
      // The second test covers a relative path such as "docs", which has no parent part.
      if (folder_ != folder_.root_path() && folder_.has_parent_path()) open(folder_.parent_path(), 0);
    });
    auto* title = Gtk::make_managed<Gtk::Label>("Choose resume");
    title->get_style_context()->add_class("diro-app-bar-title");
    dashboard::DiroAppBar::Options bar;
    bar.title = title;
    bar.actions = {&parent};
    auto* appBar = Gtk::make_managed<dashboard::DiroAppBar>(bar);
    page_.pack_start(*appBar, Gtk::PACK_SHRINK);

    auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    body_ = body.get();
    body->set_border_width(12);
    path_ = Gtk::make_managed<Gtk::Label>();
    ui::setKey(*path_, "application-files-path");
    path_->set_xalign(0);
    path_->set_line_wrap(true);
    path_->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    path_->set_lines(2);
    path_->set_ellipsize(Pango::ELLIPSIZE_END);
    body->pack_start(*path_, Gtk::PACK_SHRINK);
    spinner_ = Gtk::make_managed<Gtk::Spinner>();
    ui::setKey(*spinner_, "application-files-loading");
    spinner_->start();
    spinner_->set_size_request(32, 32);
    body->pack_start(*spinner_, Gtk::PACK_SHRINK);
    retry_ = Gtk::make_managed<Gtk::Button>("Unable to read folder. Retry");
    ui::setKey(*retry_, "application-files-retry");
    retry_->get_style_context()->add_class("diro-outlined");
    // Repeats the same folder and page, so a failure on a later page does not send the user back
    // to the start.
    retry_->signal_clicked().connect([this] { open(folder_, pageNumber_); });
    body->pack_start(*retry_, Gtk::PACK_SHRINK);

    list_ = Gtk::make_managed<ui::ListView>(entries_, [this](int index) { return entryRow(entries_.at(index)); },
                                            ui::ListViewOptions{.rowSpacing = 2});
    ui::setKey(*list_, "application-files-list");
    list_->set_vexpand(true);
    body->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);

    auto* paging = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    previous_ = Gtk::make_managed<Gtk::Button>("Previous files");
    ui::setKey(*previous_, "application-files-previous");
    previous_->signal_clicked().connect([this] {
      // The page number is unsigned, so going back from 0 would wrap around to a huge page.
      if (pageNumber_ > 0) open(folder_, pageNumber_ - 1);
    });
    next_ = Gtk::make_managed<Gtk::Button>("Next files");
    ui::setKey(*next_, "application-files-next");
    // There is no upper check here. refresh() shows the button only while more_ is set.
    next_->signal_clicked().connect([this] { open(folder_, pageNumber_ + 1); });
    for (Gtk::Button* button : {previous_, next_}) {
      button->get_style_context()->add_class("diro-text");
      paging->pack_start(*button, Gtk::PACK_SHRINK);
    }
    body->pack_start(*paging, Gtk::PACK_SHRINK);

    dashboard::DiroDashModuleFrame::Options frame;
    frame.maxWidth = 1240;
    frame.halign = Gtk::ALIGN_CENTER;
    // The listing scrolls inside the frame, so the frame takes the whole height.
    frame.valign = Gtk::ALIGN_FILL;
    frame.transparentOnTablet = false;
    body->show_all();
    auto* module = Gtk::make_managed<dashboard::DiroDashModuleFrame>(std::move(body), frame);
    module->set_vexpand(true);
    page_.pack_start(*module, Gtk::PACK_EXPAND_WIDGET);
    // This makes all parts visible at once. The constructor calls open() next, and its refresh()
    // hides what does not fit the state.
    page_.show_all();
  }

  std::unique_ptr<Gtk::Widget> entryRow(const DiroResumeFolderEntry& entry) {
    auto row = std::make_unique<Gtk::Button>();
    row->get_style_context()->add_class("diro-text");
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(entry.folder ? "folder-symbolic" : "text-x-generic-symbolic", Gtk::ICON_SIZE_BUTTON);
    line->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* name = Gtk::make_managed<Gtk::Label>(entry.name);
    name->set_xalign(0);
    name->set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
    line->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    row->add(*line);
    // A copy, because the entry belongs to entries_, which open() empties while the click handler
    // still needs it.
    const DiroResumeFolderEntry chosen = entry;
    row->signal_clicked().connect([this, chosen] {
      if (chosen.folder) {
        // The row that was tapped goes with the listing it belongs to: after this handler.
        pendingOpen_.disconnect();
        // Returning false makes this run once. A second click before that replaces the waiting
        // callback, so the last folder chosen is the one opened.
        pendingOpen_ = Glib::signal_idle().connect([this, chosen] {
          open(chosen.path, 0);
          return false;
        });
      } else if (ui::Route* route = ui::Route::maybeOf(page_)) {
        // The path becomes the result of the route, which the caller awaits.
        route->close(chosen.path);
      }
    });
    row->show_all();
    return row;
  }

  // Spinner, retry button and list exclude each other: waiting shows the first, a failure the
  // second, a finished listing the third. The paging buttons appear only with a finished listing
  // that has a page in their direction.
  void refresh() {
    const bool current = service_.isCurrent();
    body_->set_visible(current);
    parent_->set_sensitive(folder_ != folder_.root_path());
    path_->set_text(folder_.string());
    spinner_->set_visible(pending_);
    retry_->set_visible(!pending_ && failed_);
    list_->set_visible(!pending_ && !failed_);
    previous_->set_visible(!pending_ && !failed_ && pageNumber_ > 0);
    next_->set_visible(!pending_ && !failed_ && more_);
  }

  DiroApplicationFilePicker& page_;
  DiroJobsService service_;
  std::shared_ptr<accounts::DiroAuthController> auth_;
  fs::path folder_;
  std::size_t pageNumber_ = 0;
  bool pending_ = true;
  bool failed_ = false;
  bool more_ = false;
  // The row key is the bare name, which is enough because names are unique within one folder.
  ui::VectorListModel<DiroResumeFolderEntry> entries_{
      [](const DiroResumeFolderEntry& entry) { return "application-file-" + entry.name; }};
  Gtk::Box* body_ = nullptr;
  Gtk::Button* parent_ = nullptr;
  Gtk::Label* path_ = nullptr;
  Gtk::Spinner* spinner_ = nullptr;
  Gtk::Button* retry_ = nullptr;
  ui::ListView* list_ = nullptr;
  Gtk::Button* previous_ = nullptr;
  Gtk::Button* next_ = nullptr;
  // The waiting idle callback of a folder click, if there is one.
  sigc::connection pendingOpen_;
  platform::Subscription identitySubscription_;
  platform::Lifetime lifetime_;
};

DiroApplicationFilePicker::DiroApplicationFilePicker(DiroJobsService service,
                                                     std::shared_ptr<accounts::DiroAuthController> auth)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "application-file-picker");
  state_ = std::make_unique<State>(*this, std::move(service), std::move(auth));
}

// Placed here because State must be complete where the unique_ptr deletes it.
DiroApplicationFilePicker::~DiroApplicationFilePicker() = default;

}  // namespace diro::jobs
