// The reading tab of the course view: opening a reading by its kind (a text cut into pages, a
// packaged book, an audio lesson), what the tab shows for it, and confirming it.

#include <diro/university/pages/lite_university.h>

#include "university_parts.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/community_colors.h>
#include <diro/platform/errors.h>
#include <diro/ui/keys.h>
#include <diro/ui/scroll_behavior.h>
#include <diro/university/pages/zuvo_book_reader.h>
#include <diro/university/zuvo_reading_pages.h>

#include <gtkmm/scrolledwindow.h>

#include <algorithm>

namespace diro::university {
namespace {

using platform::Task;
// Opens a reading and keeps the tab in step with it. openReading clears the former reading and
// shows the loader, then loadReading fills the state for one kind: book_, the text with its pages,
// or the audio fields. readingShape sums that state up in a string, readingBody builds the
// matching widget, and refreshReading updates the parts recorded in readingParts_ without building
// them again. confirmReading reports the open reading as read and stores the progress that comes
// back. The coroutines check after a wait that the page still lives before they write to it.
constexpr ui::Argb kLoaderGold = 0xFFD8B560;

}  // namespace

// Both arguments are taken by value because Retry passes *openCourse_ and *openReading_, the very
// members assigned here.
void DiroLiteUniversity::openReading(ZuvoCourse course, ZuvoReadingAssignment reading) {
  if (!service_) return;
  openCourse_ = std::move(course);
  openReading_ = reading;
  readingTab_ = true;
  // Busy is set and the old content dropped before the rebuild, so the tab shows the loader and
  // not the former reading while the new one is fetched.
  busy_ = true;
  message_.reset();
  readingText_.reset();
  book_.reset();
  pages_.clear();
  openExam_.reset();
  rebuild();
  lifetime_.spawn(loadReading(std::move(reading)), "Opening a reading");
}

Task<void> DiroLiteUniversity::loadReading(ZuvoReadingAssignment reading) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<FirebaseZuvoUniversityService> service = service_;
  // The learner may have chosen another reading meanwhile.
  auto stillThis = [this, &ticket, id = reading.id] { return ticket.holds() && openReading_ && openReading_->id == id; };
  const bool audio = reading.kind == "audio";
  try {
    // Done for every kind of reading, so opening a text also silences a lesson that is still
    // playing. The position and duration are zeroed only after the stop.
    if (audioPlayer_) {
      Task<void> stopping = audioPlayer_->stop();
      co_await std::move(stopping);
    }
    if (!stillThis()) co_return;
    audioCompleted_ = false;
    audioPosition_ = std::chrono::milliseconds(0);
    audioDuration_ = std::chrono::milliseconds(0);
    audioReadingId_.reset();

    if (audio) {
      initializeAudioPlayer();
      // Caught below like a failed download, so the learner sees the audio message with Retry.
      if (!reading.sourceUrl) throw FormatError("Audio source is missing.");
      Task<std::chrono::milliseconds> selecting = audioPlayer_->setUrl(*reading.sourceUrl);
      const std::chrono::milliseconds duration = co_await std::move(selecting);
      if (!stillThis()) co_return;
      // The place is kept in whole seconds. A saved 95 seeks to 95 s and shows 95000 ms; without a
      // saved place the lesson starts at 0 and no seek is made.
      const std::int64_t saved = preferences().getInt(zuvoAudioSecondsKey(reading.id)).value_or(0);
      if (saved > 0) {
        Task<void> seeking = audioPlayer_->seek(std::chrono::seconds(saved));
        co_await std::move(seeking);
      }
      ticket.check();
      // Set once the audio is loaded and in place, since readingShape shows the player only when
      // this id matches the open reading.
      audioReadingId_ = reading.id;
      audioDuration_ = duration;
      audioPosition_ = std::chrono::seconds(std::max<std::int64_t>(0, saved));
      page_ = 0;
    } else if (reading.kind == "pdf" || reading.kind == "document") {
      Task<ZuvoBook> loading = service->loadBook(reading);
      ZuvoBook loaded = co_await std::move(loading);
      if (!stillThis()) co_return;
      book_ = std::move(loaded);
    } else {
      Task<std::string> loading = service->loadReading(reading);
      std::string text = co_await std::move(loading);
      if (!stillThis()) co_return;
      std::vector<std::string> pages = zuvoPaginate(text);
      const int count = static_cast<int>(pages.size());
      const std::int64_t saved = preferences().getInt(zuvoReaderPageKey(reading.id)).value_or(0);
      bookmarks_ = zuvoSavedIndices(preferences().getStringList(zuvoBookmarksKey(reading.id)).value_or(std::vector<std::string>{}),
                                    count);
      readingText_ = std::move(text);
      pages_ = std::move(pages);
      // The text may have fewer pages than when the place was saved: a saved 12 with 8 pages opens
      // page index 7, the last.
      page_ = static_cast<int>(std::clamp<std::int64_t>(saved, 0, count - 1));
    }
    openExam_.reset();
    busy_ = false;
    rebuild();
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception()) || !ticket.holds()) throw;
    // A failure of a reading the learner has left is dropped, because busy_ and message_ now
    // belong to the newer one.
    if (!stillThis()) co_return;
    busy_ = false;
    message_ = audio ? "This audio could not be opened. Tap Retry." : "This reading could not be opened. Tap Retry.";
    rebuild();
  }
}

// What the tab shows, and for which reading: the tab is built again only when this changes.
std::string DiroLiteUniversity::readingShape() const {
  // The order decides. Busy comes before any content, so the loader also covers a confirmation
  // under way. Turning pages of a text with id r1 keeps "text:r1", which needs a refresh but no
  // new widgets. A reading that is neither busy nor loaded falls through to "retry:".
  if (!openReading_) return "choose";
  if (busy_) return "loading";
  if (book_) return "book:" + book_->readingId;
  const bool audio = openReading_->kind == "audio";
  if (!audio && readingText_) return "text:" + openReading_->id;
  if (audio && audioReadingId_ == openReading_->id) return "audio:" + openReading_->id;
  return "retry:" + openReading_->id;
}

std::unique_ptr<Gtk::Widget> DiroLiteUniversity::readingBody(const ZuvoCourse& course) {
  // The recorded pointers belong to the former body's widgets, so they are cleared before a new
  // body is built; the refreshes skip what is null.
  readingParts_ = {};
  readingShape_ = readingShape();
  if (readingShape_ == "loading") {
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
  if (book_) {
    auto reader = std::make_unique<ZuvoBookReader>(
        *book_, [this] { lifetime_.spawn(confirmReading(), "Confirming a reading"); }, "Complete this book",
        ZuvoBookReaderOptions{.preferences = options_.preferences});
    ui::setKey(*reader, "university-book-reader-" + book_->readingId);
    return reader;
  }
  // rfind from position 0 tests whether the shape starts with the prefix. The reader is built
  // first and records its parts, then readingColumn wraps it and fills them.
  if (readingShape_.rfind("text:", 0) == 0) return readingColumn(textReader(course, *openReading_));
  if (readingShape_.rfind("audio:", 0) == 0) return readingColumn(audioReader(course, *openReading_));

  // Nothing open, or nothing that could be opened.
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  ui::setKey(*body, "university-reading-body");
  body->set_valign(Gtk::ALIGN_CENTER);
  const std::string text = !openReading_ ? "Choose a reading from the Book tab."
                           : message_    ? *message_
                                         : "This reading is not available.";
  Gtk::Label& shown = detail::universityText(*this, text);
  ui::setKey(shown, "university-reading-message");
  shown.set_justify(Gtk::JUSTIFY_CENTER);
  shown.set_xalign(0.5);
  body->pack_start(shown, Gtk::PACK_SHRINK);
  if (openReading_) {
    // Recorded only when a reading is open. Otherwise refreshReading would replace the "Choose a
    // reading" text with an empty one and hide it.
    readingParts_.message = &shown;
    Gtk::Button& retry = detail::universityButton("Retry", "university-retry", "diro-filled", [this] {
      if (openCourse_ && openReading_) openReading(*openCourse_, *openReading_);
    });
    retry.set_halign(Gtk::ALIGN_CENTER);
    body->pack_start(retry, Gtk::PACK_SHRINK);
  }
  return body;
}

// A scrolling column of the message (while there is one) over the reader.
std::unique_ptr<Gtk::Widget> DiroLiteUniversity::readingColumn(Gtk::Widget& reader) {
  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  ui::setKey(*scroller, "university-reading-body");
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  ui::DiroScrollBehavior::apply(*scroller);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_margin_bottom(16);
  Gtk::Label& message = detail::universityText(*this, "");
  ui::setKey(message, "university-reading-message");
  // The show_all below must not reveal an empty message; refreshReading sets its visibility
  // afterwards.
  message.set_no_show_all(true);
  readingParts_.message = &message;
  column->pack_start(message, Gtk::PACK_SHRINK);
  column->pack_start(reader, Gtk::PACK_SHRINK);
  scroller->add(*column);
  scroller->show_all();
  refreshReading();
  return scroller;
}

// A change within the shape: the message and the reader's parts follow the state.
void DiroLiteUniversity::refreshReading() {
  ReadingParts& parts = readingParts_;
  if (parts.message) {
    // In the retry shape the message is the whole content, so it stays visible with a default
    // text; over a reader it shows only while message_ is set.
    const bool retry = readingShape_.rfind("retry:", 0) == 0;
    parts.message->set_text(retry ? message_.value_or("This reading is not available.") : message_.value_or(""));
    parts.message->set_visible(retry || message_.has_value());
  }
  refreshTextReader();
  refreshAudioReader();
}

Task<void> DiroLiteUniversity::confirmReading() {
  if (!openReading_ || !service_ || !catalog_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<FirebaseZuvoUniversityService> service = service_;
  // Kept as a copy so that the saved places removed at the end are those of the confirmed reading,
  // even if another was opened during the wait.
  const std::string id = openReading_->id;
  busy_ = true;
  rebuild();
  try {
    Task<ZuvoLearnerProgress> confirming = service->confirmReading(catalog_->version, id);
    ZuvoLearnerProgress confirmed = co_await std::move(confirming);
    ticket.check();
    setProgress(std::move(confirmed));
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception()) || !ticket.holds()) throw;
    // Returns before the saved place is removed, so a failed confirmation costs the learner
    // nothing.
    busy_ = false;
    message_ = "Reading confirmation was not saved. Please try again.";
    rebuild();
    co_return;
  }
  busy_ = false;
  message_ = "Reading complete. You can keep browsing.";
  rebuild();
  // The place starts over next time; the bookmarks stay.
  preferences().remove(zuvoReaderPageKey(id));
  // Both keys are removed whatever the kind, so the kind need not be known here.
  preferences().remove(zuvoAudioSecondsKey(id));
}

}  // namespace diro::university
