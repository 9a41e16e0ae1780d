#pragma once

// DiroLiteUniversity: the in-app university. A signed-in learner chooses a degree, joins it,
// browses its course materials, opens a course's readings and takes a course's exam. All data
// comes from the backend client; every change of progress (joining, leaving, confirming a
// reading, submitting an exam) is a backend call whose answer, the learner's whole new
// progress, replaces the page's copy. Without a client (nobody signed in) the page says so and
// sends nothing.
//
// The body shows, decided from the page's state in this order: the loading emblem while a
// page-level load runs; "University is unavailable." (or the message) without a catalogue;
// the degree list; the exam of the open course; the degree browser; the course view.
//
//   auto page = std::make_unique<DiroLiteUniversity>(service, [glow](bool open) { glow->setSuppressed(open); });
//
// Keys: "university-back", "university-about", "university-loading", "university-message",
// "university-degree-list" with rows "university-degree-<id>", "university-browser" with rows
// "university-course-<id>", "university-exit-degree", "university-course-view",
// "university-close-course", "university-book-tab", "university-reading-tab",
// "university-book-view" with rows "university-reading-<id>", "university-open-exam",
// "university-exam", "university-close-exam", "university-exam-message",
// "university-answer-<index>", "university-submit-exam".
//
// The reading tab: "university-reading-body", "university-reading-message", "university-loading",
// "university-retry"; the text reader and the audio lesson frames "university-reader" with
// "university-reader-smaller", "university-reader-larger", "university-reader-bookmark",
// "university-reader-bookmarks", "university-reader-go-to-page", "university-reader-text",
// "university-reader-place", "university-reader-previous", "university-reader-next",
// "university-reader-confirm"; "university-audio-slider", "university-audio-position",
// "university-audio-duration", "university-audio-play", "university-audio-complete"; in the
// dialogs "university-bookmark-<index>", "university-bookmark-remove-<index>",
// "university-bookmarks-close", "university-page-field", "university-page-cancel",
// "university-page-go".

#include <diro/platform/lifetime.h>
#include <diro/platform/preferences.h>
#include <diro/platform/task.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/university/firebase_zuvo_university_service.h>
#include <diro/university/zuvo_audio_player.h>
#include <diro/university/zuvo_book.h>
#include <diro/university/zuvo_records.h>

#include <diro/dashboard/dash_module_frame.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::university {

struct DiroLiteUniversityOptions {
  // The store of the reading places; null: the application's.
  platform::PreferenceStore* preferences = nullptr;
  // Makes the audio lesson player, once, at the first audio reading; empty: the player over
  // the system's ffprobe and ffplay.
  ZuvoAudioPlayerFactory audioPlayerFactory;
};

class DiroLiteUniversity : public Gtk::Box {
 public:
  // Called with true when the page starts and with false when it goes.
  using ActiveChanged = std::function<void(bool active)>;

  DiroLiteUniversity(std::shared_ptr<FirebaseZuvoUniversityService> service, ActiveChanged onActiveChanged,
                     DiroLiteUniversityOptions options = {});
  ~DiroLiteUniversity() override;

  // Opens the course's view on its book tab, and its first reading, as tapping its row in the
  // degree browser does. The browser lists only courses without an exam; a course with one is
  // opened this way.
  void openCourse(ZuvoCourse course);

  // What the page holds, for the shell and for tests.
  const ZuvoLearnerProgress& progress() const { return progress_; }
  const std::optional<ZuvoDegree>& currentDegree() const { return openDegree_; }
  const std::optional<std::string>& message() const { return message_; }
  bool loading() const { return loading_; }
  bool busy() const { return busy_; }
  // The reading tab's state: the text reader's page and bookmarks, its type size, the audio
  // lesson's place.
  int readingPage() const { return page_; }
  const std::vector<std::string>& readingPages() const { return pages_; }
  const std::vector<int>& bookmarks() const { return bookmarks_; }
  double fontSize() const { return fontSize_; }
  std::chrono::milliseconds audioPosition() const { return audioPosition_; }
  bool audioCompleted() const { return audioCompleted_; }

 private:
  enum class View { loading, unavailable, degrees, exam, browser, course };

  // The page and its loads (lite_university.cpp).
  std::unique_ptr<Gtk::Widget> universityShell();
  void showAbout();
  int teacherStripHeight() const;
  int bodyMargin() const;
  void rebuild();
  void rebuildNow();
  View currentView() const;
  std::unique_ptr<Gtk::Widget> buildView(View view);
  platform::Task<void> load();
  platform::Task<void> openDegree(ZuvoDegree degree);
  platform::Task<void> exitDegree();
  void setProgress(ZuvoLearnerProgress progress);

  // The degree list and the degree browser (university_degree_views.cpp).
  std::unique_ptr<Gtk::Widget> degreeList();
  std::vector<ZuvoDegree> orderedDegrees() const;
  std::unique_ptr<Gtk::Widget> degreeRow(const ZuvoDegree& degree);
  std::unique_ptr<Gtk::Widget> degreeBrowser();
  std::unique_ptr<Gtk::Widget> courseRow(const ZuvoCourse& course);

  // The course view and its book tab (university_course_view.cpp).
  std::unique_ptr<Gtk::Widget> courseView();
  void refreshCourseView();
  void selectTab(bool readingTab);
  void closeCourse();
  std::unique_ptr<Gtk::Widget> bookBody(const ZuvoCourse& course);
  std::unique_ptr<Gtk::Widget> bookFooter(const ZuvoCourse& course);

  // The reading tab (university_reading_tab.cpp): opening a reading by its kind, what the tab
  // shows, confirming a reading.
  void openReading(ZuvoCourse course, ZuvoReadingAssignment reading);
  platform::Task<void> loadReading(ZuvoReadingAssignment reading);
  std::string readingShape() const;
  std::unique_ptr<Gtk::Widget> readingBody(const ZuvoCourse& course);
  std::unique_ptr<Gtk::Widget> readingColumn(Gtk::Widget& reader);
  void refreshReading();
  platform::Task<void> confirmReading();

  // The text reader with its bookmarks and page chooser (university_text_reader.cpp).
  Gtk::Widget& textReader(const ZuvoCourse& course, const ZuvoReadingAssignment& reading);
  void refreshTextReader();
  void showReaderPage(const ZuvoReadingAssignment& reading, int page);
  void toggleBookmark(const ZuvoReadingAssignment& reading, int page);
  void showBookmarks(ZuvoReadingAssignment reading);
  void fillBookmarks(Gtk::Box& rows, const ZuvoReadingAssignment& reading);
  void goToPage(ZuvoReadingAssignment reading);
  void changeFontSize(int steps);

  // The audio lesson view over the player (university_audio_lesson.cpp).
  void initializeAudioPlayer();
  Gtk::Widget& audioReader(const ZuvoCourse& course, const ZuvoReadingAssignment& reading);
  void refreshAudioReader();
  void saveAudioPosition();
  platform::Task<void> toggleListening();
  platform::Task<void> seekAudio(std::chrono::milliseconds target);
  void leaveAudio();

  // The exam (university_exam.cpp).
  platform::Task<void> openExam(ZuvoCourse course);
  std::unique_ptr<Gtk::Widget> examBody(const ZuvoDegree& degree, const ZuvoCourse& course);
  std::unique_ptr<Gtk::Widget> question(int index, const ZuvoExamQuestion& question);
  platform::Task<void> submitExam();
  void closeExam();
  void refreshExam();

  platform::PreferenceStore& preferences();

  std::shared_ptr<FirebaseZuvoUniversityService> service_;
  ActiveChanged onActiveChanged_;
  DiroLiteUniversityOptions options_;

  // The page's state; every view is built from it.
  std::optional<ZuvoCatalog> catalog_;
  ZuvoLearnerProgress progress_;
  std::optional<ZuvoDegree> openDegree_;
  std::optional<ZuvoCourse> openCourse_;
  std::optional<ZuvoReadingAssignment> openReading_;
  std::optional<std::string> readingText_;
  std::optional<ZuvoBook> book_;
  std::optional<ZuvoExam> openExam_;
  std::vector<std::optional<std::string>> answers_;
  std::optional<std::string> message_;
  bool loading_ = true;
  bool busy_ = false;
  bool readingTab_ = false;
  // The text reader's pages, the page shown and its bookmarks; the type size of every reading.
  std::vector<std::string> pages_;
  int page_ = 0;
  std::vector<int> bookmarks_;
  double fontSize_ = 20;
  // The audio lesson: the player (made once), what the view shows, and the place last saved by
  // the five-second rule.
  std::unique_ptr<ZuvoAudioPlayer> audioPlayer_;
  platform::Subscription audioPositions_;
  platform::Subscription audioStates_;
  std::chrono::milliseconds audioPosition_{0};
  std::chrono::milliseconds audioDuration_{0};
  bool audioCompleted_ = false;
  std::int64_t lastSavedSecond_ = -1;
  std::optional<std::string> audioReadingId_;

  // What the body shows now, so that a change within one view refreshes it in place.
  View shown_ = View::loading;
  std::string shownKey_;
  std::uint64_t examGeneration_ = 0;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box* strip_ = nullptr;
  Gtk::Label* title_ = nullptr;
  dashboard::DiroDashModuleFrame* frame_ = nullptr;
  ui::RebuildSoon padBody_{[this] { body_.property_margin() = bodyMargin(); }};
  ui::RebuildSoon rebuildSoon_{[this] { rebuildNow(); }};
  platform::Subscription anchoring_;
  ui::RebuildSoon sizeStrip_{[this] { strip_->set_size_request(-1, teacherStripHeight()); }};
  // Parts of the course view and the exam view refreshed in place.
  struct CourseParts {
    Gtk::Button* bookTab = nullptr;
    Gtk::Button* readingTab = nullptr;
    Gtk::Box* tabBody = nullptr;
  } courseParts_;
  struct ExamParts {
    Gtk::Label* message = nullptr;
    Gtk::Button* submit = nullptr;
  } examParts_;
  // The reading tab as built: while its shape (what it shows, for which reading) stays, a
  // change refreshes these parts in place, so a drag of the slider or a selection goes on.
  std::string readingShape_;
  struct ReadingParts {
    Gtk::Label* message = nullptr;
    Gtk::Label* place = nullptr;
    Gtk::Button* smaller = nullptr;
    Gtk::Button* larger = nullptr;
    Gtk::Button* bookmark = nullptr;
    Gtk::Label* text = nullptr;
    Gtk::Button* previous = nullptr;
    Gtk::Button* next = nullptr;
    Gtk::Button* confirm = nullptr;
    Gtk::Scale* slider = nullptr;
    Gtk::Label* position = nullptr;
    Gtk::Label* duration = nullptr;
    Gtk::Button* play = nullptr;
    Gtk::Button* complete = nullptr;
    bool dragging = false;
    bool settingSlider = false;
  } readingParts_;
  std::unique_ptr<Gtk::Widget> shell_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::university
