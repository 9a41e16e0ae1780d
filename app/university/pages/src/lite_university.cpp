#include <diro/university/pages/lite_university.h>

#include "university_parts.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/platform/shared_result.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/widget_tree.h>
#include <diro/university/zuvo_labels.h>

#include <cmath>
#include <exception>

namespace diro::university {
namespace {

using platform::Task;

constexpr const char* kAboutText =
    "Zizede du Dazizod brings together ZUVO \u2014 Quorith materials \u2014 and ZARQ \u2014 Praxoran courses. Browse "
    "every ZUVO book or resource freely. Read any ZARQ course in any order, and pass every ZARQ exam to complete the "
    "degree.";
constexpr ui::Argb kLoaderGold = 0xFFD8B560;

template <class T>
Task<T> awaitFlight(std::shared_ptr<platform::SharedPending<T>> flight, Task<T> pending) {
  T value = co_await std::move(pending);
  co_return value;
}

// A load that runs from now on, whether or not it is awaited yet: two of them run at once.
template <class T>
Task<T> startedNow(std::function<Task<T>()> start) {
  auto flight = std::make_shared<platform::SharedPending<T>>();
  Task<T> pending = flight->get(std::move(start));
  return awaitFlight(std::move(flight), std::move(pending));
}

}  // namespace

DiroLiteUniversity::DiroLiteUniversity(std::shared_ptr<FirebaseZuvoUniversityService> service,
                                       ActiveChanged onActiveChanged, DiroLiteUniversityOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      service_(std::move(service)),
      onActiveChanged_(std::move(onActiveChanged)),
      options_(options) {
  ui::setKey(*this, "university");
  shell_ = universityShell();
  pack_start(*shell_, Gtk::PACK_EXPAND_WIDGET);
  // The scopes above (text size, presentation) are known once the page is in a window.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    ui::applyTextStyle(*title_, ui::TextStyle{.size = 16}, detail::universityTextScale(*this));
    sizeStrip_.ask();
  });
  if (onActiveChanged_) onActiveChanged_(true);
  rebuildNow();
  show_all_children();
  lifetime_.spawn(load(), "Loading the university");
}

namespace {

// The player of a page that went is retired on its own: its process ends, then it goes.
platform::Task<void> disposeAudioPlayer(std::unique_ptr<ZuvoAudioPlayer> player) {
  platform::Task<void> disposing = player->dispose();
  co_await std::move(disposing);
}

}  // namespace

DiroLiteUniversity::~DiroLiteUniversity() {
  lifetime_.end();
  if (onActiveChanged_) onActiveChanged_(false);
  audioPositions_ = {};
  audioStates_ = {};
  if (audioPlayer_) platform::spawn(disposeAudioPlayer(std::move(audioPlayer_)), "Disposing an audio lesson player");
}

platform::PreferenceStore& DiroLiteUniversity::preferences() {
  return options_.preferences ? *options_.preferences : platform::PreferenceStore::shared();
}

// ---------------------------------------------------------------------------------------------
// The chrome: a phone scaffold without its home header, the app bar with the teacher strip
// under it, and the body in the module frame.

std::unique_ptr<Gtk::Widget> DiroLiteUniversity::universityShell() {
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->get_style_context()->add_class("diro-scaffold");

  Gtk::Button& back = dashboard::diroIconButton("go-previous-symbolic", "Back", "university-back");
  back.signal_clicked().connect([this] { ui::popPageFrom(*this); });
  Gtk::Button& about = dashboard::diroIconButton("dialog-information-symbolic", "About ZUVO University", "university-about");
  about.signal_clicked().connect(sound::DiroOsSoundControls::press(about, [this] { showAbout(); }));
  auto* title = Gtk::make_managed<Gtk::Label>("University \u2014 Zizede du Dazizod");
  title->set_xalign(0);
  title->set_line_wrap(true);
  title->set_lines(2);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  ui::setKey(*title, "university-title");
  title_ = title;
  strip_ = Gtk::make_managed<Gtk::Box>();
  ui::setKey(*strip_, "university-teacher-strip");
  page->pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{
                       .leading = &back, .title = title, .actions = {&about}, .bottom = strip_, .bottomHeight = 48}),
                   Gtk::PACK_SHRINK);

  // The strip follows the screen and the text size; it changes after a layout, never in one.
  page->signal_size_allocate().connect([this](Gtk::Allocation&) {
    int width = 0;
    int height = 0;
    strip_->get_size_request(width, height);
    if (height != teacherStripHeight()) sizeStrip_.ask();
  });

  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  body_.set_vexpand(true);
  body_.property_margin() = 16;
  // The body scrolls, so the frame's card reaches down to the bottom of the screen from the top.
  frame_ = Gtk::make_managed<dashboard::DiroDashModuleFrame>(
      std::move(body), dashboard::DiroDashModuleFrame::Options{.maxWidth = 1240,
                                                               .insets = {24, 20, 24, 24},
                                                               .halign = Gtk::ALIGN_CENTER,
                                                               .valign = Gtk::ALIGN_FILL});
  frame_->set_vexpand(true);
  // On a phone the frame shows the body as it is: the body keeps 16 pixels from the edges.
  frame_->signal_size_allocate().connect([this](Gtk::Allocation&) {
    if (body_.get_margin_start() != bodyMargin()) padBody_.ask();
  });
  page->pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);

  dashboard::DiroPhoneScaffold::Options scaffold;
  scaffold.onBack = [this] { ui::popPageFrom(*this); };
  scaffold.onHome = [this] { ui::popToFirstPageFrom(*this); };
  scaffold.showHeader = false;
  return std::make_unique<dashboard::DiroPhoneScaffold>(scaffold, std::move(page));
}

// As high as the teacher button: 48 at the text scale measured at 20 (never below 1), and 12
// more on a dashboard tablet.
int DiroLiteUniversity::teacherStripHeight() const {
  const double scale = std::max(1.0, std::round(20 * detail::universityTextScale(*this)) / 20);
  const bool dashTablet = ui::MediaQuery::of(*this).width >= 760 && dashboard::diroCommunityPalette(*this) != nullptr;
  return static_cast<int>(std::lround(48 * scale + (dashTablet ? 12 : 0)));
}

int DiroLiteUniversity::bodyMargin() const { return frame_ && frame_->tabletForm() ? 0 : 16; }

void DiroLiteUniversity::showAbout() {
  (void)ui::showAlertDialog(*this, ui::AlertDialog{.title = "Zizede du Dazizod",
                                                   .message = kAboutText,
                                                   .actions = {{.label = "Close", .key = "university-about-close"}},
                                                   .scrollable = true},
                            {.key = "university-about-dialog"});
}

// ---------------------------------------------------------------------------------------------
// Which view the body shows, from the state alone.

DiroLiteUniversity::View DiroLiteUniversity::currentView() const {
  if (loading_) return View::loading;
  if (!catalog_) return View::unavailable;
  if (!openDegree_) return View::degrees;
  if (openExam_ && openCourse_) return View::exam;
  if (!openCourse_) return View::browser;
  return View::course;
}

// A change may come from a button of the view it replaces: the view is built again right after,
// before the next frame, once for any number of changes.
void DiroLiteUniversity::rebuild() { rebuildSoon_.ask(); }

void DiroLiteUniversity::rebuildNow() {
  rebuildSoon_.cancel();
  const View view = currentView();
  std::string key;
  if (view == View::course) key = openCourse_->id;
  if (view == View::exam) key = openCourse_->id + "#" + std::to_string(examGeneration_);
  // Within the course view and the exam a change refreshes what it touched: the lists keep
  // their place and the fields what was chosen.
  if (view == shown_ && key == shownKey_ && !body_.get_children().empty()) {
    if (view == View::course) return refreshCourseView();
    if (view == View::exam) return refreshExam();
  }
  // The old view goes later: a press inside it may be what asked for the new one.
  for (Gtk::Widget* child : body_.get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  courseParts_ = {};
  examParts_ = {};
  readingParts_ = {};
  readingShape_.clear();
  shown_ = view;
  shownKey_ = key;
  std::unique_ptr<Gtk::Widget> built = buildView(view);
  Gtk::Widget* shown = Gtk::manage(built.release());
  shown->set_vexpand(true);
  body_.pack_start(*shown, Gtk::PACK_EXPAND_WIDGET);
  shown->show_all();
}

std::unique_ptr<Gtk::Widget> DiroLiteUniversity::buildView(View view) {
  switch (view) {
    case View::loading: {
      auto centre = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
          .size = 88, .turnPeriod = std::chrono::seconds(5), .color = dashboard::diroCommunityAccent(*this, kLoaderGold),
          .label = "Loading"});
      ui::setKey(*loader, "university-loading");
      loader->set_halign(Gtk::ALIGN_CENTER);
      loader->set_valign(Gtk::ALIGN_CENTER);
      loader->set_vexpand(true);
      centre->pack_start(*loader, Gtk::PACK_EXPAND_WIDGET);
      return centre;
    }
    case View::unavailable: {
      auto centre = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      Gtk::Label& text = detail::universityText(*this, message_.value_or("University is unavailable."));
      ui::setKey(text, "university-message");
      text.set_justify(Gtk::JUSTIFY_CENTER);
      text.set_xalign(0.5);
      text.set_valign(Gtk::ALIGN_CENTER);
      text.set_vexpand(true);
      centre->pack_start(text, Gtk::PACK_EXPAND_WIDGET);
      return centre;
    }
    case View::degrees:
      return degreeList();
    case View::exam:
      return examBody(*openDegree_, *openCourse_);
    case View::browser:
      return degreeBrowser();
    case View::course:
      return courseView();
  }
  return std::make_unique<Gtk::Box>();
}

void DiroLiteUniversity::setProgress(ZuvoLearnerProgress progress) { progress_ = std::move(progress); }

// ---------------------------------------------------------------------------------------------
// Loading, joining and leaving.

Task<void> DiroLiteUniversity::load() {
  if (!service_) {
    loading_ = false;
    message_ = "Sign in to begin Quorith University.";
    rebuild();
    co_return;
  }
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<FirebaseZuvoUniversityService> service = service_;
  std::optional<ZuvoDegree> straightIn;
  try {
    // The catalogue and the progress are asked for at once.
    Task<ZuvoCatalog> catalog = startedNow<ZuvoCatalog>([service] { return service->loadCatalog(); });
    Task<ZuvoLearnerProgress> progress = startedNow<ZuvoLearnerProgress>([service] { return service->loadProgress(); });
    ZuvoCatalog loadedCatalog = co_await std::move(catalog);
    ZuvoLearnerProgress loadedProgress = co_await std::move(progress);
    ticket.check();
    catalog_ = std::move(loadedCatalog);
    setProgress(std::move(loadedProgress));
    loading_ = false;
    // A catalogue of one financial degree, joined already or not yet joined, opens at once.
    if (catalog_->degrees.size() == 1 && zuvoIsFinancialDegree(catalog_->degrees.front()) &&
        (!progress_.activeDegreeId || *progress_.activeDegreeId == catalog_->degrees.front().id)) {
      straightIn = catalog_->degrees.front();
    }
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception()) || !ticket.holds()) throw;
    loading_ = false;
    message_ = "University is unavailable. Please try again.";
  }
  rebuild();
  if (straightIn) {
    Task<void> opening = openDegree(std::move(*straightIn));
    co_await std::move(opening);
  }
}

Task<void> DiroLiteUniversity::openDegree(ZuvoDegree degree) {
  if (progress_.activeDegreeId && *progress_.activeDegreeId != degree.id) {
    message_ = "Exit your active degree before joining another.";
    rebuild();
    co_return;
  }
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<FirebaseZuvoUniversityService> service = service_;
  loading_ = true;
  rebuild();
  try {
    // The catalogue may list a degree without its courses.
    if (degree.courses.empty()) {
      Task<ZuvoDegree> reloading = service->loadDegree(degree.id);
      degree = co_await std::move(reloading);
      ticket.check();
    }
    if (!progress_.activeDegreeId) {
      Task<ZuvoLearnerProgress> joining = service->joinDegree(degree.id);
      ZuvoLearnerProgress joined = co_await std::move(joining);
      ticket.check();
      setProgress(std::move(joined));
    }
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception()) || !ticket.holds()) throw;
    loading_ = false;
    message_ = "The degree could not be opened. Please try again.";
    rebuild();
    co_return;
  }
  openDegree_ = std::move(degree);
  openCourse_.reset();
  openReading_.reset();
  message_.reset();
  readingText_.reset();
  book_.reset();
  openExam_.reset();
  loading_ = false;
  rebuild();
}

Task<void> DiroLiteUniversity::exitDegree() {
  if (!openDegree_ || !service_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<FirebaseZuvoUniversityService> service = service_;
  loading_ = true;
  rebuild();
  try {
    Task<ZuvoLearnerProgress> leaving = service->exitDegree(openDegree_->id);
    ZuvoLearnerProgress left = co_await std::move(leaving);
    ticket.check();
    setProgress(std::move(left));
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception()) || !ticket.holds()) throw;
    loading_ = false;
    message_ = "The degree could not be exited. Please try again.";
    rebuild();
    co_return;
  }
  openDegree_.reset();
  openCourse_.reset();
  openReading_.reset();
  readingText_.reset();
  openExam_.reset();
  message_.reset();
  loading_ = false;
  rebuild();
}

}  // namespace diro::university
