// The course view: its header, the two tab buttons, and the book tab with the course's readings
// and, for a course with an exam, the exam button.

#include <diro/university/pages/lite_university.h>

#include "university_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/widget_tree.h>
#include <diro/university/zuvo_labels.h>

#include <gtkmm/image.h>

namespace diro::university {
namespace {


// False when no reading is open, so the tabs then get their book labels.
bool audioReading(const std::optional<ZuvoReadingAssignment>& reading) { return reading && reading->kind == "audio"; }

}  // namespace

// Shows the course on its book tab first and then opens its first reading, if it has one. The
// course is a copy of its own, so it stays valid when rebuild replaces the list whose row was
// pressed.
void DiroLiteUniversity::openCourse(ZuvoCourse course) {
  openCourse_ = course;
  openReading_.reset();
  message_.reset();
  readingTab_ = false;
  rebuild();
  if (!course.readings.empty()) openReading(course, course.readings.front());
}

// leaveAudio has to come first: it saves under the id of openReading_, which is reset just after.
// Resetting that before would lose the place reached since the last save.
void DiroLiteUniversity::closeCourse() {
  leaveAudio();
  openCourse_.reset();
  openReading_.reset();
  message_.reset();
  busy_ = false;
  readingTab_ = false;
  rebuild();
}

void DiroLiteUniversity::selectTab(bool readingTab) {
  readingTab_ = readingTab;
  rebuild();
}

// Needs openCourse_ to be set, as it is read without a check. Builds the parts that stay for the
// whole visit and an empty tab body, which refreshCourseView fills now and on later changes.
std::unique_ptr<Gtk::Widget> DiroLiteUniversity::courseView() {
  const ZuvoCourse& course = *openCourse_;
  auto view = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  ui::setKey(*view, "university-course-view");

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Button& close = dashboard::diroIconButton("window-close-symbolic", "All courses and materials", "university-close-course");
  close.signal_clicked().connect(sound::DiroOsSoundControls::press(close, [this] { closeCourse(); }));
  header->pack_start(*Gtk::make_managed<dashboard::DiroCornerControl>(close), Gtk::PACK_SHRINK);
  Gtk::Label& title = detail::universityText(*this, course.title, ui::TextStyle{.size = 20, .weight = 600});
  ui::setKey(title, "university-course-title");
  title.set_lines(2);
  title.set_ellipsize(Pango::ELLIPSIZE_END);
  title.set_valign(Gtk::ALIGN_CENTER);
  header->pack_start(title, Gtk::PACK_EXPAND_WIDGET);
  view->pack_start(*header, Gtk::PACK_SHRINK);

  auto* tabs = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // Both tabs keep the same width, although their labels differ in length and change with the kind
  // of reading, as from "Book" to "Audio details".
  tabs->set_homogeneous(true);
  courseParts_.bookTab = &detail::universityButton("Book", "university-book-tab", "diro-outlined", [this] { selectTab(false); });
  courseParts_.readingTab =
      &detail::universityButton("Reading", "university-reading-tab", "diro-outlined", [this] { selectTab(true); });
  tabs->pack_start(*courseParts_.bookTab, Gtk::PACK_EXPAND_WIDGET);
  tabs->pack_start(*courseParts_.readingTab, Gtk::PACK_EXPAND_WIDGET);
  view->pack_start(*tabs, Gtk::PACK_SHRINK);

  courseParts_.tabBody = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  courseParts_.tabBody->set_vexpand(true);
  view->pack_start(*courseParts_.tabBody, Gtk::PACK_EXPAND_WIDGET);
  // The tab's body comes with the first refresh.
  refreshCourseView();
  return view;
}

// Updates the tab buttons first and then either refreshes the reading in place or replaces the
// tab's content. It does nothing before courseView has made the tab body or when no course is
// open.
void DiroLiteUniversity::refreshCourseView() {
  CourseParts& parts = courseParts_;
  if (!parts.tabBody || !openCourse_) return;
  const bool audio = audioReading(openReading_);
  parts.bookTab->set_label(audio ? "Audio details" : "Book");
  parts.readingTab->set_label(audio ? "Listen" : "Reading");
  // Without an open reading there is nothing for this tab to show, as in a course that has no
  // readings.
  parts.readingTab->set_sensitive(openReading_.has_value());
  if (readingTab_) {
    // These are plain buttons, so the checked look is set by hand. The second argument, false,
    // keeps the other state flags, such as hover and focus, instead of clearing them.
    parts.readingTab->set_state_flags(Gtk::STATE_FLAG_CHECKED, false);
    parts.bookTab->unset_state_flags(Gtk::STATE_FLAG_CHECKED);
  } else {
    parts.bookTab->set_state_flags(Gtk::STATE_FLAG_CHECKED, false);
    parts.readingTab->unset_state_flags(Gtk::STATE_FLAG_CHECKED);
  }
  // The reading tab refreshes in place while it shows the same thing for the same reading;
  // otherwise the tab shown is built again from the state. The header and tab buttons stay.
  if (readingTab_ && !readingShape_.empty() && readingShape() == readingShape_ && !parts.tabBody->get_children().empty()) {
    refreshReading();
    return;
  }
  // readingParts_ holds plain pointers into the old tab. They are dropped before its widgets go,
  // so a refresh in between finds no slider instead of a dead one; this also ends a drag that was
  // under way.
  readingParts_ = {};
  readingShape_.clear();
  // The old tab goes at the next turn: a press inside it can be what shows another.
  for (Gtk::Widget* child : parts.tabBody->get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  std::unique_ptr<Gtk::Widget> body = readingTab_ ? readingBody(*openCourse_) : bookBody(*openCourse_);
  // From here the box owns the widget: release gives up the unique_ptr and manage ties its life to
  // the container it is packed into.
  Gtk::Widget* shown = Gtk::manage(body.release());
  shown->set_vexpand(true);
  parts.tabBody->pack_start(*shown, Gtk::PACK_EXPAND_WIDGET);
  shown->show_all();
}

// Lists the readings in the course's order, with one more row for the footer. With three readings,
// rows 0 to 2 are readings and row 3 is the footer.
std::unique_ptr<Gtk::Widget> DiroLiteUniversity::bookBody(const ZuvoCourse& course) {
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  header->pack_start(detail::universityHeading(*this, course.assessmentRequired ? "Course readings" : "ZUVO material"),
                     Gtk::PACK_SHRINK);
  header->show_all();

  const int count = static_cast<int>(course.readings.size());
  // The list is given a row count, a function for the key of a row and one that builds it. Both
  // functions hold their own copy of the course, because they can be called after this method has
  // returned.
  auto list = std::make_unique<detail::UniversityList>(
      count + 1,
      [course, count](int index) {
        return index < count ? "university-reading-" + course.readings[static_cast<std::size_t>(index)].id
                             : std::string("university-book-end");
      },
      [this, course, count](int index) -> std::unique_ptr<Gtk::Widget> {
        if (index == count) return bookFooter(course);
        const ZuvoReadingAssignment& reading = course.readings[static_cast<std::size_t>(index)];
        // Completion is looked up while the row is built, so a change in progress shows once the
        // row is built again.
        const bool completed = progress_.completedReadingIds.count(reading.id) > 0;
        std::unique_ptr<Gtk::Button> card = detail::universityCard(
            detail::universityCardRow(*this, completed ? "object-select-symbolic" : "accessories-dictionary-symbolic",
                                      zuvoReadingTitle(reading), zuvoReadingKindLabel(reading.kind)));
        // The handler keeps copies of the course and the reading, since opening the reading may
        // replace the list this row belongs to.
        card->signal_clicked().connect([this, course, reading] { openReading(course, reading); });
        return card;
      },
      // The tab is built again for every change it shows (busy, progress): its place is kept.
      ui::ListViewOptions{.header = std::move(header), .rowSpacing = 10, .storageKey = "university-book-" + course.id});
  ui::setKey(list->list(), "university-book-view");
  return list;
}

// The last row: for a course with an exam, the exam button and a line under it; else nothing.
std::unique_ptr<Gtk::Widget> DiroLiteUniversity::bookFooter(const ZuvoCourse& course) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  // The box is returned even when it has nothing in it, because the list counts this row for every
  // course.
  if (!course.assessmentRequired) return box;
  box->set_margin_top(8);
  // A passed exam changes the label and nothing else here: the button stays and the exam can be
  // opened again.
  const bool passed = progress_.passedCourseIds.count(course.id) > 0;
  Gtk::Button& exam = detail::universityButton(passed ? "Retake exam" : "Take exam", "university-open-exam", "diro-filled",
                                               [this, course] { lifetime_.spawn(openExam(course), "Opening an exam"); });
  exam.set_image(*Gtk::make_managed<Gtk::Image>("checkbox-checked-symbolic", Gtk::ICON_SIZE_BUTTON));
  exam.set_always_show_image(true);
  // Keeps a second press from starting the exam again while the page is busy. The book tab is
  // built anew on a refresh, so the button follows busy_ without a pointer to it being kept.
  exam.set_sensitive(!busy_);
  box->pack_start(exam, Gtk::PACK_SHRINK);
  Gtk::Label& line = detail::universityText(*this, "You can close the exam and return to any reading at any time.");
  line.set_justify(Gtk::JUSTIFY_CENTER);
  line.set_xalign(0.5);
  box->pack_start(line, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

}  // namespace diro::university
