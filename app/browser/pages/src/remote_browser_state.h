/*
 * Declares the shared state behind a browser screen, together with its messages, limits, page view
 * and recommendation row. Events change the fields and ask redraw(), which leads to refresh()
 * bringing the widgets into line. Asynchronous work is held in check by three things: lifetime for
 * the screen, owned() for the account and surferGeneration for recommendation requests. The order
 * of the members matters, since some are initialized from those above them and they are destroyed
 * in reverse.
 */
#pragma once

// The state of one browser screen and the widgets it shows. Its work is split by subject:
// remote_browser_page.cpp (the session: opening, following the controller and the account,
// sending), remote_browser_view.cpp (what the screen shows), remote_browser_input.cpp (the page
// view's gestures, scrolling, keys, resizing, full screen), remote_browser_bookmarks.cpp
// (bookmarks, the browser connection and the application assistant) and
// remote_browser_surfer.cpp (the Dodure panel).

#include <diro/browser/pages/remote_browser_page.h>

#include <diro/accounts/browser_host_profile.h>
#include <diro/browser/pages/remote_frame_image.h>
#include <diro/browser/surfer_store.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/preference_value.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/accessible_actions.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/list_model.h>
#include <diro/ui/fitting_scroller.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/text_field.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/overlay.h>
#include <gtkmm/popover.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>
#include <gtkmm/togglebutton.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::dashboard {
// Only pointers to these classes are held here, so a declaration is enough and their headers stay
// with the sources that use them.
class DiroAppBar;
class DiroDashResponsiveChrome;
}  // namespace diro::dashboard

namespace diro::ui {
class ListView;
}  // namespace diro::ui

namespace diro::browser {

// These three texts are stored in pageError, and while that is set ready() is false. For this one,
// opening again does not help while another account is signed in, because runOpen() returns before
// it clears the error.
inline constexpr const char* kAccountChanged = "Account changed. Close the browser and sign in again.";
inline constexpr const char* kConnectionUnavailable = "Browser connection unavailable. Try opening the address again.";
inline constexpr const char* kInputsNotReplayed = "Connection interrupted. Open the address again; inputs are not replayed.";
// bookmarkKey() appends the account scope, which keeps the bookmarks of different accounts apart.
inline constexpr const char* kBookmarkKeyPrefix = "diro.browser.bookmarks.";
inline constexpr std::size_t kBookmarkLimit = 50;
inline constexpr platform::Milliseconds kScrollFlush{16};
inline constexpr platform::Milliseconds kLongPressDelay{500};
// Equals 75 seconds, counted from the end of the opening and not from the tap on the website.
inline constexpr platform::Milliseconds kSurferPageWait{75000};

// The page view: the picture's area that takes the gestures and, once it has the focus, the
// keys; focus traversal passes it by (the keyboard reaches it by a tap on the page).
class RemoteBrowserPageView : public ui::ActionableBox {
 public:
  using KeyHandler = std::function<bool(const GdkEventKey& event)>;
  using EventHandler = std::function<bool(GdkEvent* event)>;
  RemoteBrowserPageView(EventHandler pointer, KeyHandler keys, std::function<void(bool)> focusChanged);

 protected:
  // GTK emits the general event before the specific ones, and returning true here keeps the
  // specific handlers from running.
  bool on_event(GdkEvent* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  // GTK calls this when the keyboard moves the focus from widget to widget, not when grab_focus()
  // is called. That is why traversal can skip the view while a tap can still focus it.
  bool on_focus(Gtk::DirectionType direction) override;
  bool on_focus_in_event(GdkEventFocus* event) override;
  bool on_focus_out_event(GdkEventFocus* event) override;

 private:
  EventHandler pointer_;
  KeyHandler keys_;
  std::function<void(bool)> focusChanged_;
};

// One row of the recommendation list: a fresh website, or (without an entry) "Next list".
struct SurferRow {
  SurferEntryRef entry;
  bool disabled = false;
  // disabled takes part, so a website whose buttons have been switched off counts as a changed row
  // although its key in surferRows stays the same.
  bool operator==(const SurferRow& other) const { return entry == other.entry && disabled == other.disabled; }
};

// Its callbacks capture the raw this pointer, so the object must keep its address, which the page
// ensures by holding it in a unique_ptr. A new subscription, timer or coroutine needs to be cut
// off in ~State() or tied to lifetime.
class DiroRemoteBrowserPage::State {
 public:
  State(DiroRemoteBrowserPage& page, std::shared_ptr<accounts::DiroAuthController> auth, std::string accountScope,
        DiroRemoteBrowserPageOptions options);
  ~State();

  // ---- derived conditions
  bool owned() const;
  bool ready() const;
  bool frameInputReady() const;
  // The redirect alone decides this. With a redirect but no start address the mode still holds,
  // and chooseAddress() then throws.
  bool oauthMode() const { return options.oauthRedirect.has_value(); }
  bool viewportChangePending() const { return controller && controller->viewportChangePending(); }

  // ---- the session (remote_browser_page.cpp)
  void firstShown();
  // With fromSurfer false, a recommended website still waiting is released. runSurf() awaits
  // runOpen(true) directly instead, so its website survives its own opening and the result can be
  // examined afterwards.
  void open(bool fromSurfer = false);
  platform::Task<void> runOpen(bool fromSurfer);
  std::string chooseAddress() const;
  // Without a profile the session runs on the browser service; with one it runs on the origin of
  // that host.
  std::unique_ptr<OstrelBrowserController> makeController(const std::optional<accounts::DiroBrowserHostProfile>& profile);
  // Takes the controller off the screen (no more listening); the caller closes it.
  std::unique_ptr<OstrelBrowserController> detachController();
  // Accepts null, so a first opening needs no special case.
  platform::Task<void> closeDetached(std::unique_ptr<OstrelBrowserController> old);
  void changed();
  void identity();
  void send(const std::string& type, platform::Json fields = platform::Json::object());
  void framePresented(const OstrelBrowserController* from, const OstrelBrowserFrameIdentityRef& identity);
  void sendText();
  void unfocus();
  // Runs `step` once the next frame has been drawn, while the screen still stands.
  void afterNextFrame(std::function<void()> step);
  std::string hostSetupSentence() const;

  // ---- what the screen shows (remote_browser_view.cpp)
  void build();
  Gtk::Widget& buildAppBar();
  Gtk::Widget& buildHeader();
  Gtk::Widget& buildViewport();
  Gtk::Widget& buildTypingBar();
  Gtk::Button& navigationButton(const char* tooltip, const char* icon, const char* key, const char* kind);
  Gtk::Button& surferButton(const std::string& key);
  // State changes go through this request instead of calling refresh() directly; refreshSoon
  // decides when it runs.
  void redraw() { refreshSoon.ask(); }
  void refresh();
  void refreshViewport();
  // Connected to the controller's frame notifier, separately from changed(), so a new picture does
  // not have to pass through the session logic.
  void followFrame();
  void placeHeader();
  void fitHeader(int pageHeight);

  // ---- input (remote_browser_input.cpp)
  bool pointerEvent(GdkEvent* event);
  void anyPointerDown();
  void panDown(double x, double y);
  void panUpdate(double dx, double dy);
  void panEnd();
  void panCancel();
  void tapUp(double x, double y);
  void longPressStart(double x, double y);
  void longPressFired();
  bool wheel(const GdkEventScroll& event, double x, double y);
  std::optional<std::pair<int, int>> mapPoint(double x, double y) const;
  OstrelBrowserViewportTransform transform() const;
  void queueScroll(double dx, double dy, std::optional<std::pair<int, int>> anchor, bool immediate = false);
  void flushScroll();
  // The session code calls this as well: on opening, on an account change, on a controller error,
  // and from send() before input other than "scroll" and "press_end".
  void cancelScroll();
  void semanticScroll(int directionX, int directionY);
  void refreshScrollActions();
  bool pageKey(const GdkEventKey& event);
  void pageFocusChanged(bool hasFocus);
  void lifecycleChanged(ui::AppLifecycleState state);
  bool screenKey(const GdkEventKey& event);
  void focusAddress();
  void resize(int width, int height);
  void toggleFullscreen();

  // ---- bookmarks, host settings, application assistant (remote_browser_bookmarks.cpp)
  std::string bookmarkKey() const { return kBookmarkKeyPrefix + accountScope; }
  void loadBookmarks();
  void bookmark();
  platform::Task<void> runBookmark(std::string address);
  void showBookmarks();
  platform::Task<void> runShowBookmarks();
  void hostSettings();
  platform::Task<void> runHostSettings();
  void applicationAssistant();
  platform::Task<void> runApplicationAssistant();

  // ---- the Dodure panel (remote_browser_surfer.cpp)
  void surferLog(const std::string& line) const;
  // These three are layers of one creation: getSurfer() keeps the outcome, createSurfer() logs
  // around it and initializeSurfer() builds the objects. Callers need getSurfer(), because calling
  // an inner one directly would replace surferClient and localContext under a controller still in
  // use.
  std::shared_ptr<SurferController> getSurfer();
  std::shared_ptr<SurferController> createSurfer();
  std::shared_ptr<SurferController> initializeSurfer();
  void closeSurfer();
  // Has three uses: no arguments prepares the list, nextBatch discards the present list first, and
  // skip discards the one website with that address.
  void recommend(bool nextBatch = false, std::optional<std::string> skip = std::nullopt);
  platform::Task<void> runRecommend(std::int64_t generation, bool nextBatch, std::optional<std::string> skip);
  void surf(std::string address);
  platform::Task<void> runSurf(std::int64_t generation, std::string address);
  // Gives up the waiting website but keeps the controller and its list, while closeSurfer() takes
  // the whole Dodure session down.
  void releaseSurferNavigation();
  void observeSurferNavigation();
  // Takes a shared pointer so that the controller outlives the recording, even if closeSurfer()
  // drops it from the state meanwhile.
  void markSurferOpened(std::shared_ptr<SurferController> surfer);
  platform::Task<void> runMarkSurferOpened(std::shared_ptr<SurferController> surfer);
  void logSurferBrowserFailure(std::optional<std::string> code) const;
  bool surferButtonEnabled() const;
  std::optional<std::string> surferLine() const;
  std::unique_ptr<Gtk::Widget> buildRecommendationList();
  std::unique_ptr<Gtk::Widget> buildSurferRow(int index);
  void refreshRecommendations();

  // ---- construction
  DiroRemoteBrowserPage& page;
  std::shared_ptr<accounts::DiroAuthController> auth;
  // The account this screen was made for. It is const: when another one signs in, the screen
  // empties itself instead of switching over.
  const std::string accountScope;
  DiroRemoteBrowserPageOptions options;
  // Members are initialized in declaration order. The clock and the preferences are bound from
  // options, and hostPreferences is built from preferences, so these declarations must keep their
  // order.
  platform::Clock& clock;
  platform::PreferenceStore& preferences;
  accounts::DiroBrowserHostPreferences hostPreferences;

  // ---- screen state
  platform::TextEditingController address;
  platform::TextEditingController typing;
  // Null before the first opening, while an old session is being closed, and after an account
  // change.
  std::unique_ptr<OstrelBrowserController> controller;
  platform::Subscription controllerChanges;
  platform::Subscription frameChanges;
  // The frame the view has really shown, set by framePresented(). It is cleared with the
  // controller, so input cannot be matched to a picture from an earlier session.
  OstrelBrowserFrameIdentityRef presentedFrame;
  bool connecting = false;
  // Once true, runOpen() returns at once and changed() does not deliver a callback again.
  bool oauthDelivered = false;
  std::optional<std::string> lastDownloadNotice;
  std::optional<std::string> lastWrittenAddress;
  bool pageKeyboardShown = false;
  bool fullScreen = false;
  bool hideTypedText = false;
  std::optional<std::pair<int, int>> lastResize;
  std::vector<std::string> bookmarks;
  // Errors found by the screen itself; those of the session stay in the controller's
  // errorMessage(). A new opening clears this one.
  std::optional<std::string> pageError;
  std::pair<double, double> viewportSize{400, 700};
  bool shownOnce = false;

  // Scroll state.
  double sumX = 0, sumY = 0, remainderX = 0, remainderY = 0;
  std::optional<std::pair<int, int>> pendingAnchor;
  std::optional<std::pair<int, int>> panAnchor;
  bool panActive = false;
  bool firstPanUpdateSent = false;
  platform::TimerHandle flushTimer;

  // The one pointer the gestures follow: what it has become so far.
  enum class Gesture { none, possible, drag, longPress };
  Gesture gesture = Gesture::none;
  std::uintptr_t gesturePointer = 0;
  bool gestureTouch = false;
  double downX = 0, downY = 0, lastX = 0, lastY = 0;
  platform::TimerHandle longPressTimer;

  // Dodure.
  std::shared_ptr<SurferController> surferController;
  // The controller's callback reaches the client, and the client's callback the local context,
  // through weak pointers only. These members keep them alive, and once closeSurfer() drops them a
  // late request fails instead of reviving them.
  std::shared_ptr<SurferClient> surferClient;
  std::shared_ptr<devices::OstrelLocalContext> localContext;
  // Exactly one of the two is set once a creation has been attempted.
  struct SurferCreation {
    std::shared_ptr<SurferController> controller;
    std::exception_ptr failure;
  };
  // Empty means not yet tried. A stored failure is thrown again on each getSurfer() call until
  // closeSurfer() empties this, so one broken start is not repeated behind the user's back.
  std::optional<SurferCreation> surferCreation;
  platform::Subscription surferChanges;
  // Set from the choice of a website until its page has loaded, failed, timed out or been
  // released. While it is set, recommend() and surf() refuse to start.
  SurferSiteRef pendingSurferSite;
  // Takes precedence over the controller's own discovery failure in surferLine().
  std::optional<std::string> surferMessage;
  // Raised by a new request, a release and a close. A coroutine started with 5 that finds 6 after
  // an await knows it has been overtaken and takes no further step for its request.
  std::int64_t surferGeneration = 0;
  bool recommendationsShown = false;
  // This flag covers preparing the list, surfing covers choosing and opening a website, and
  // marking covers recording it as opened. The coroutine behind each one clears it at its end,
  // even when overtaken; closeSurfer() leaves them alone.
  bool surferBusy = false;
  bool surfing = false;
  bool marking = false;
  platform::TimerHandle navigationTimer;

  // ---- widgets (made by build(); the page's children own them)
  dashboard::DiroAppBar* appBar = nullptr;
  Gtk::Button* homeAction = nullptr;
  Gtk::Button* fillAction = nullptr;
  Gtk::Button* connectionAction = nullptr;
  Gtk::MenuButton* bookmarksAction = nullptr;
  Gtk::Popover* bookmarksMenu = nullptr;
  Gtk::Button* saveBookmarkItem = nullptr;
  Gtk::Button* fullScreenAction = nullptr;
  dashboard::DiroDashResponsiveChrome* headerChrome = nullptr;
  ui::FittingScroller* headerScroll = nullptr;
  Gtk::Box* headerColumn = nullptr;
  Gtk::Widget* surferRow = nullptr;
  Gtk::Button* headerSurferButton = nullptr;
  Gtk::Label* surferMessageLine = nullptr;
  Gtk::Spinner* addressSpinner = nullptr;
  Gtk::Image* addressIcon = nullptr;
  ui::TextField* addressField = nullptr;
  Gtk::Button* openButton = nullptr;
  std::vector<Gtk::Button*> navigationButtons;
  Gtk::Label* titleLine = nullptr;
  Gtk::Button* keyboardButton = nullptr;
  Gtk::Widget* downloadRow = nullptr;
  Gtk::Label* downloadLine = nullptr;
  Gtk::Label* originLine = nullptr;
  Gtk::ProgressBar* progress = nullptr;
  Gtk::Widget* progressSpace = nullptr;
  Gtk::Label* verificationLine = nullptr;
  Gtk::Label* errorLine = nullptr;
  Gtk::Overlay* viewport = nullptr;
  Gtk::Stack* viewportStack = nullptr;
  Gtk::Label* placeholder = nullptr;
  RemoteBrowserPageView* pageView = nullptr;
  std::unique_ptr<DiroRemoteFrameImage> frameImage;
  const OstrelBrowserController* frameImageOwner = nullptr;
  Gtk::Box* recommendationSlot = nullptr;
  // The key identifies a row by its website. The row without an entry has one fixed key, which
  // works because refreshRecommendations() adds just one such row.
  ui::VectorListModel<SurferRow> surferRows{[](const SurferRow& row) {
    return row.entry ? "surfer-site-" + row.entry->site()->urlHash() : std::string("surfer-next-list");
  }};
  ui::ListView* recommendationList = nullptr;
  Gtk::Widget* surferLoader = nullptr;
  Gtk::Label* surferLoadingLine = nullptr;
  Gtk::Widget* fullScreenSurfer = nullptr;
  Gtk::Button* floatingSurferButton = nullptr;
  Gtk::Button* exitFullScreen = nullptr;
  Gtk::Box* typingBar = nullptr;
  Gtk::Button* typingVisibility = nullptr;
  ui::TextField* typingField = nullptr;
  std::vector<Gtk::Button*> typingActions;
  bool scrollActionsOffered = false;

  ui::RebuildSoon refreshSoon{[this] { refresh(); }};
  ui::RebuildSoon placeHeaderSoon{[this] { placeHeader(); }, Glib::PRIORITY_DEFAULT_IDLE};
  std::unique_ptr<ui::AppLifecycle> lifecycle;
  platform::Subscription lifecycleChanges;
  platform::Subscription authChanges;
  platform::Subscription screenKeys;
  platform::Subscription anchoring;
  // Last: every wait of the screen ends with it.
  platform::Lifetime lifetime;
};

}  // namespace diro::browser
