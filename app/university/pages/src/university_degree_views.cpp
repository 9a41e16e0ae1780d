// The degree list and the degree browser with its course list.

#include <diro/university/pages/lite_university.h>

#include "university_parts.h"

#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/theme_host.h>
#include <diro/university/zuvo_labels.h>

#include <algorithm>

namespace diro::university {
namespace {


// The first reading alone decides. A course that starts with a book and has audio later counts as
// a book, and so does one without readings.
bool isAudioCourse(const ZuvoCourse& course) {
  return !course.readings.empty() && course.readings.front().kind == "audio";
}

}  // namespace

// Active degree first, then the financial ones; the rest keep the catalogue's order.
std::vector<ZuvoDegree> DiroLiteUniversity::orderedDegrees() const {
  // Sorts a copy, so the catalogue keeps its own order. The catalogue has to be loaded before this
  // is called, since it is read without a check.
  std::vector<ZuvoDegree> degrees = catalog_->degrees;
  const std::optional<std::string>& active = progress_.activeDegreeId;
  // A stable sort leaves equal degrees as they were. From a catalogue of Arts, Finance, History
  // and Banking, with History active and Finance and Banking financial, the result is History,
  // Finance, Banking, Arts.
  std::stable_sort(degrees.begin(), degrees.end(), [&active](const ZuvoDegree& a, const ZuvoDegree& b) {
    const bool aActive = active && a.id == *active;
    const bool bActive = active && b.id == *active;
    // When exactly one of the two is active, that settles it. Otherwise, as when no degree is
    // active, the financial test below decides.
    if (aActive != bActive) return aActive;
    return zuvoIsFinancialDegree(a) && !zuvoIsFinancialDegree(b);
  });
  return degrees;
}

// Builds the chooser: a header that scrolls with the list's options, then one row for each degree
// and an end row. A message is put in the header when there is one.
std::unique_ptr<Gtk::Widget> DiroLiteUniversity::degreeList() {
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  header->pack_start(detail::universityText(*this, "Choose your degree", ui::TextStyle{.size = 22, .weight = 700}),
                     Gtk::PACK_SHRINK);
  if (message_) {
    Gtk::Label& message = detail::universityText(*this, *message_);
    ui::setKey(message, "university-message");
    header->pack_start(message, Gtk::PACK_SHRINK);
  }
  header->show_all();
  // The order is worked out once and shared by both functions below, so the key and the row of an
  // index refer to the same degree. It lives as long as the list holds those functions.
  auto degrees = std::make_shared<std::vector<ZuvoDegree>>(orderedDegrees());
  const int count = static_cast<int>(degrees->size());
  // The last row is the footer block, empty here.
  auto list = std::make_unique<detail::UniversityList>(
      count + 1,
      [degrees, count](int index) { return index < count ? "university-degree-" + (*degrees)[index].id : "university-degrees-end"; },
      [this, degrees, count](int index) -> std::unique_ptr<Gtk::Widget> {
        if (index == count) return std::make_unique<Gtk::Box>();
        return degreeRow((*degrees)[static_cast<std::size_t>(index)]);
      },
      ui::ListViewOptions{.header = std::move(header), .rowSpacing = 10});
  ui::setKey(*list, "university-degree-list");
  return list;
}

std::unique_ptr<Gtk::Widget> DiroLiteUniversity::degreeRow(const ZuvoDegree& degree) {
  // Tests that there is an active degree before comparing, because the id is optional and a user
  // may not have chosen one.
  const bool active = progress_.activeDegreeId && *progress_.activeDegreeId == degree.id;
  Gtk::Box& content = detail::universityCardRow(*this, "accessories-dictionary-symbolic", degree.title,
                                                active ? "Active degree" : "");
  // Every row has the same ring; only the active degree's shows, in the primary colour.
  auto* ring = Gtk::make_managed<ui::DecoratedBox>(
      ui::BoxDecoration{.borderRadius = 12,
                        .borderColor = active ? detail::universityPrimary(*this).value_or(ui::kBlack) : ui::withOpacity(ui::kBlack, 0),
                        .borderWidth = 2},
      ui::DecorationPosition::foreground);
  ring->add(content);
  std::unique_ptr<Gtk::Button> card = detail::universityCard(*ring);
  // The degree is copied into the handler: the press comes after this method has returned, when
  // its reference parameter may no longer be valid.
  card->signal_clicked().connect([this, degree] { lifetime_.spawn(openDegree(degree), "Opening a degree"); });
  return card;
}

// Needs openDegree_ to be set. The reference to it is used while the view is built; what the rows
// need later is copied into entries, so they do not depend on the degree staying open.
std::unique_ptr<Gtk::Widget> DiroLiteUniversity::degreeBrowser() {
  const ZuvoDegree& degree = *openDegree_;
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Label& heading = detail::universityText(*this, "Zizede du Dazizod", ui::TextStyle{.size = 22, .weight = 700});
  heading.set_hexpand(true);
  top->pack_start(heading, Gtk::PACK_EXPAND_WIDGET);
  // A financial degree gets no exit button, so its heading takes the whole row.
  if (!zuvoIsFinancialDegree(degree)) {
    Gtk::Button& exit = detail::universityButton("Exit degree", "university-exit-degree", "diro-text", [this] {
      lifetime_.spawn(exitDegree(), "Leaving a degree");
    });
    exit.set_valign(Gtk::ALIGN_CENTER);
    top->pack_start(exit, Gtk::PACK_SHRINK);
  }
  header->pack_start(*top, Gtk::PACK_SHRINK);
  Gtk::Label& title = detail::universityText(*this, degree.title + " Degree", ui::TextStyle{.size = 16, .weight = 600});
  ui::setKey(title, "university-degree-title");
  header->pack_start(title, Gtk::PACK_SHRINK);
  if (message_) {
    Gtk::Label& message = detail::universityText(*this, *message_);
    ui::setKey(message, "university-message");
    header->pack_start(message, Gtk::PACK_SHRINK);
  }
  header->pack_start(detail::universityHeading(*this, "ZUVO Materials"), Gtk::PACK_SHRINK);
  header->show_all();

  // Only courses without an exam are listed: books first, then audio, each under its heading.
  struct Entry {
    std::optional<ZuvoCourse> course;  // none: a heading
    std::string heading;
  };
  std::vector<ZuvoCourse> books;
  std::vector<ZuvoCourse> audio;
  // Each group keeps the degree's order. Courses of book A, audio B, book C and exam D give the
  // rows Books, A, C, Audio, B; the exam course is left out.
  for (const ZuvoCourse& course : degree.courses) {
    if (course.assessmentRequired) continue;
    (isAudioCourse(course) ? audio : books).push_back(course);
  }
  auto entries = std::make_shared<std::vector<Entry>>();
  // A heading is added just for a group that has courses, so no heading stands over nothing. When
  // both groups are empty, the list has no rows and shows its header.
  if (!books.empty()) entries->push_back({std::nullopt, "Books"});
  // The courses are moved out of the group, which is not read again after this; the next group is
  // handled the same way.
  for (ZuvoCourse& course : books) entries->push_back({std::move(course), {}});
  if (!audio.empty()) entries->push_back({std::nullopt, "Audio"});
  for (ZuvoCourse& course : audio) entries->push_back({std::move(course), {}});

  auto list = std::make_unique<detail::UniversityList>(
      static_cast<int>(entries->size()),
      [entries](int index) {
        const Entry& entry = (*entries)[static_cast<std::size_t>(index)];
        // The two prefixes keep the key of a heading apart from that of a course, even if a course
        // id were "Books".
        return entry.course ? "university-course-" + entry.course->id : "university-heading-" + entry.heading;
      },
      [this, entries](int index) -> std::unique_ptr<Gtk::Widget> {
        const Entry& entry = (*entries)[static_cast<std::size_t>(index)];
        if (entry.course) return courseRow(*entry.course);
        auto heading = std::make_unique<Gtk::Box>();
        heading->pack_start(detail::universityHeading(*this, entry.heading), Gtk::PACK_EXPAND_WIDGET);
        heading->show_all();
        return heading;
      },
      ui::ListViewOptions{.header = std::move(header), .rowSpacing = 10, .storageKey = "university-zuvo-materials"});
  ui::setKey(*list, "university-browser");
  return list;
}

// Shows one course by its first reading: that reading gives the kind in the label, and its
// completion stands for the whole course.
std::unique_ptr<Gtk::Widget> DiroLiteUniversity::courseRow(const ZuvoCourse& course) {
  // Points into the course passed in, so it is used while the row is built and is not captured by
  // the press handler.
  const ZuvoReadingAssignment* first = course.readings.empty() ? nullptr : &course.readings.front();
  const bool audio = isAudioCourse(course);
  const bool completed = first && progress_.completedReadingIds.count(first->id) > 0;
  // Completion comes before the kind, here and in the state text: a finished audio course shows
  // the check mark and "Completed", not the headphones and "Open and listen".
  const char* icon = completed ? "object-select-symbolic"
                     : audio   ? "audio-headphones-symbolic"
                               : "accessories-dictionary-symbolic";
  // A course without readings has no kind to name. It is called "Material" and, as it counts as
  // neither completed nor audio, gets "Open and read".
  const std::string label = first ? zuvoReadingKindLabel(first->kind) : "Material";
  const std::string state = completed ? "Completed" : audio ? "Open and listen" : "Open and read";
  std::unique_ptr<Gtk::Button> card =
      detail::universityCard(detail::universityCardRow(*this, icon, course.title, label + " \u00b7 " + state));
  // The handler's copy of the course is handed to openCourse, which shows the course view and
  // opens the first reading.
  card->signal_clicked().connect([this, course] { openCourse(course); });
  return card;
}

}  // namespace diro::university
