#pragma once

// DiroOstrelTubePage: the screen of OstrelTube, the lesson program. The user searches a topic,
// picks one of the videos whose transcripts are ready and a reading length, reads the lesson
// the backend builds from the transcript, asks Ostrel follow-up questions about it, saves it as
// a text note on the device and reads the notes saved earlier.
//
// The screen owns no network or file code: it drives the lesson client and the saved-lesson
// store it is given, and owns both from then on (it closes them when it goes away, when it is
// given others, or when the signed-in account changes: then it ends, and only About and
// leaving still respond).
//
//   auto page = std::make_unique<DiroOstrelTubePage>(DiroOstrelTubePage::Inputs{
//       .client = client, .noteStore = store, .accountController = auth, .sourceOpener = open});
//
// One operation runs at a time: each sets a progress message, which disables every control
// that needs the screen ready; a completion that arrives after the screen moved on (another
// operation, Back, an account change, other inputs, the screen gone) is dropped.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/boost/productivity_notebook.h>
#include <diro/media/ostrel_tube_client.h>
#include <diro/media/ostrel_tube_note_store.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::dashboard {
class DiroAppBar;
class DiroDashMaterialWatch;
class DiroDashResponsiveChrome;
}  // namespace diro::dashboard

namespace diro::ui {
class DescribedRowModel;
class ListView;
struct DescribedRow;
}  // namespace diro::ui

namespace diro::media {

class TubeSelectionGroup;
struct TubeChatEntry;
struct TubeRowContext;
struct TubeLook;

class DiroOstrelTubePage : public Gtk::Box {
 public:
  // Opens a web address outside the screen while the same account is signed in; fails when it
  // cannot.
  using SourceOpener = std::function<platform::Task<void>(std::string address)>;

  struct Inputs {
    std::shared_ptr<DiroOstrelTubeClient> client;
    // None when nobody is signed in.
    std::shared_ptr<DiroOstrelTubeNoteStore> noteStore;
    // Only its change notifications are heard.
    std::shared_ptr<accounts::DiroAuthController> accountController;
    SourceOpener sourceOpener;
  };

  struct Options {
    // A topic searched as soon as the screen is first drawn.
    std::optional<std::string> initialQuery;
    // The video site's web host (the lessons' source addresses) and the host of the
    // literature index the two study articles are on.
    std::string videoWebHost = kDiroYoutubeWebHost;
    std::string studyHost = "pubmed.ncbi.nlm.nih.gov";
    // The zone saved notes' dates are shown in; none: the system's.
    std::optional<platform::DiroLocalTimeZone> timeZone;
  };

  // ArgumentError without a client or an account controller.
  explicit DiroOstrelTubePage(Inputs inputs);
  DiroOstrelTubePage(Inputs inputs, Options options);
  ~DiroOstrelTubePage() override;

  // The screen built again with other inputs while it is shown: another account controller
  // takes over the subscription; another store or client closes the old one and starts the
  // views over.
  void replaceInputs(Inputs inputs);

  // What the screen shows, for the home and for tests.
  bool ready() const;
  bool ended() const { return ended_; }
  const std::optional<std::string>& progress() const { return progress_; }
  const std::optional<std::string>& notice() const { return notice_; }
  const std::optional<DiroOstrelTubeLesson>& lesson() const { return lesson_; }
  // The turns a follow-up history starts with and the conversation shown, oldest first.
  const std::optional<DiroOstrelTubeTurn>& continuityTurn() const { return continuity_; }
  std::vector<DiroOstrelTubeTurn> conversation() const;
  const std::string& topic() const { return topic_; }
  int visibleCount() const { return visibleCount_; }
  ui::ListView& list() { return *list_; }

 private:
  // Operations; each does nothing unless its precondition holds.
  platform::Task<void> search();
  platform::Task<void> chooseLesson(DiroYoutubeVideo video);
  platform::Task<void> ask();
  void results();
  platform::Task<void> showSavedTubes();
  void loadMore();
  platform::Task<void> openSavedTube(std::string id);
  platform::Task<void> saveTube();
  platform::Task<void> openSource(std::string address);
  void info();
  void accountChanged();

  // The helpers every operation shares.
  platform::LifetimeTicket raiseGeneration();
  bool accept(const platform::LifetimeTicket& ticket) const;
  void fail(std::exception_ptr error, const platform::LifetimeTicket& ticket);
  void finish(const platform::LifetimeTicket& ticket);
  void scrollTop();
  void scrollToEnd();
  void unfocus();
  void closeInputs();
  // No lesson, continuity turn or conversation any more.
  void leaveLesson();
  // Every view emptied and every operation's mark gone (an account change, another client).
  void clearViews();

  void followAccount(std::shared_ptr<accounts::DiroAuthController> controller);
  void setUpChrome();
  void showState();
  void restyle();
  void followLayout();
  // The rows of what the state shows, drawn with `look`.
  std::vector<ui::DescribedRow> rows(std::shared_ptr<const TubeLook> look);
  void addSavedRows(TubeRowContext& context);
  void showBar(const TubeLook& look);
  std::string savedDate(const boost::DiroProductivityNote& note) const;
  std::string studyAddress(const std::string& path) const;

  Inputs inputs_;
  Options options_;
  platform::DiroLocalTimeZone zone_;
  platform::TextEditingController query_;
  platform::TextEditingController question_;

  std::optional<std::vector<DiroYoutubeVideo>> results_;
  std::optional<DiroOstrelTubeLesson> lesson_;
  std::shared_ptr<const DiroOstrelTubeLesson> shownLesson_;
  std::shared_ptr<TubeSelectionGroup> selection_;
  std::optional<DiroOstrelTubeTurn> continuity_;
  std::vector<TubeChatEntry> conversation_;
  int conversationRevision_ = 0;
  std::optional<std::string> progress_;
  std::optional<std::string> notice_;
  std::string topic_;
  int lessonCount_ = 0;
  bool busy_ = false;
  std::vector<boost::DiroProductivityNote> savedNotes_;
  std::optional<boost::DiroProductivityNote> openedNote_;
  bool savedList_ = false;
  bool saved_ = false;
  bool ended_ = false;
  int visibleCount_ = 25;
  std::optional<std::string> noteId_;
  std::string version_ = "short";

  bool tablet_ = false;
  std::string barSignature_;
  Gtk::Box barSlot_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<dashboard::DiroAppBar> bar_;
  std::unique_ptr<ui::DescribedRowModel> model_;
  ui::ListView* list_ = nullptr;
  dashboard::DiroDashResponsiveChrome* chrome_ = nullptr;
  std::unique_ptr<dashboard::DiroDashMaterialWatch> materialWatch_;
  platform::Subscription accountSubscription_;
  platform::Subscription appearanceSubscription_;
  platform::Subscription anchoring_;
  ui::ScheduledStep firstFrame_;
  ui::ScheduledStep pendingScroll_;
  ui::RebuildSoon stateSoon_{[this] { showState(); }};
  ui::RebuildSoon restyleSoon_{[this] { restyle(); }};
  // The generation of the screen: every operation, Back, an account change and other inputs
  // start a new one, which drops what the older ones would still do.
  platform::Lifetime generations_;
  // The screen's own life (a source being opened ends with it).
  platform::Lifetime lifetime_;
};

}  // namespace diro::media
