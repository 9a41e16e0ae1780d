/*
 * Declares the state behind one controller together with the operations that work on it, so that
 * session, input, reception and merchant code share the same fields. Optional fields separate
 * nothing yet from a real value such as 0 or an empty text. Product and cart observations each
 * have their own snapshot, watch and generation.
 */
#pragma once

// The state of one browser session controller, shared by its opening and closing, its input
// and its stream reception. Tasks that outlive a call (the stream's reading, the closing) hold
// it, so a controller dropped by its screen still finishes its cleanup.

#include <diro/browser/ostrel_browser_controller.h>
#include <diro/platform/cancellation.h>
#include <diro/platform/completer.h>

#include <chrono>
#include <functional>

namespace diro::browser {

// Listeners the controller notifies itself.
class OstrelControllerNotifier : public platform::ChangeNotifier {
 public:
  using ChangeNotifier::notifyListeners;
};

// Must be owned by a shared_ptr before shared_from_this is called, which otherwise throws
// std::bad_weak_ptr.
struct OstrelBrowserController::Impl : std::enable_shared_from_this<Impl> {
  // Construction.
  std::string serviceBase;
  AccountProbe accountProbe;
  std::string accountId;
  TokenSource tokenSource;
  bool general = false;
  std::optional<accounts::DiroBrowserOAuthRedirect> oauthRedirect;
  std::shared_ptr<OstrelBrowserTransport> transport;
  TransportFactory accountTransportFactory;
  // Not owned and null at first, so it has to be set before use and outlive this object.
  platform::Clock* clock = nullptr;
  std::string merchantDomain;

  // Session.
  std::optional<std::string> sessionId;
  bool closed = false;
  bool disposed = false;
  std::optional<platform::Completer<void>> closeResult;
  // Holders see the epoch as const. Replacing the pointer here leaves the old object alive for
  // those who still hold it.
  std::shared_ptr<const OstrelBrowserSessionEpoch> sessionEpoch =
      std::make_shared<OstrelBrowserSessionEpoch>();
  std::optional<platform::CancellationSource> listening;
  OstrelBrowserFrameNotifier frameNotifier;
  OstrelControllerNotifier notifier;
  int viewportWidth = 400;
  int viewportHeight = 700;
  std::string urlOrigin;
  std::optional<std::string> title;
  std::optional<std::string> url;
  bool loading = false;
  std::optional<std::string> humanCheckpoint;
  std::optional<std::string> errorMessage;
  std::optional<OstrelBrowserFailure> failure;
  std::optional<accounts::DiroBrowserOAuthCallback> oauthCallback;
  bool serverDownloadsEnabled = false;
  std::optional<std::string> serverDownloadStatus;
  std::optional<std::string> serverDownloadNotice;
  bool extendedKeyboard = false;
  bool scrollAnchor = false;
  bool cartPreparationAvailable = false;
  // Starts below 0, so a first frame numbered 0 already counts as newer in a comparison.
  std::int64_t lastFrameSeq = -1;
  std::int64_t frameControlSeq = 0;
  std::optional<platform::Json> pendingHeader;
  OstrelBrowserFrameIdentityRef pendingIdentity;
  OstrelBrowserFrameIdentityRef shownIdentity;
  // The outer optional means no location recorded; the inner one means a location whose second
  // text is absent.
  std::optional<std::pair<std::string, std::optional<std::string>>> lastLocation;
  std::int64_t locationChanges = 0;
  // Belongs to this controller alone. A reference from its parseOrigin must not be kept across
  // another origin or a clear.
  DiroBrowserUrlSyntaxCache urlSyntax;

  // Input bookkeeping.
  std::int64_t lastControlSeq = 0;
  std::int64_t lastVuduvavionSeq = 0;
  std::int64_t resizeCount = 0;
  std::int64_t lastResizeSeq = 0;
  std::optional<std::pair<int, int>> pendingViewport;
  // An empty value says no resize is pending, which the plain counter above, 0 at the start,
  // cannot express.
  std::optional<std::int64_t> pendingResizeSeq;
  bool resizeAcknowledged = false;
  std::int64_t frameSeqAtResize = -1;
  std::optional<std::int64_t> inFlightScrollSeq;
  std::int64_t coalescedDx = 0;
  std::int64_t coalescedDy = 0;
  std::optional<std::pair<std::int64_t, std::int64_t>> coalescedAnchor;
  bool pressActive = false;

  // Merchant review state (ostrel_browser_merchant.cpp).
  struct Observation {
    std::string sessionId;
    // A steady clock, so changes of the system time do not alter an observation's age.
    std::chrono::steady_clock::time_point started;
    platform::TimerHandle expiry;
  };
  OstrelProductSnapshotRef productObservation;
  Observation productWatch;
  std::int64_t reviewGeneration = 0;
  OstrelCartSnapshotRef cartObservation;
  Observation cartWatch;
  std::int64_t cartGeneration = 0;
  // Operation id, offer and quantity are what OstrelCartResult::verifies needs to confirm the
  // change. The default quantity 0 matches no parsed cart item, since those hold 1 to 99.
  struct PendingCartChange {
    std::string operationId;
    std::string sessionId;
    OstrelProductSnapshotRef offer;
    int quantity = 0;
  };
  std::optional<PendingCartChange> pendingCart;
  // Separate from pendingCart, so a change can be remembered while no request is running.
  bool cartChangeInFlight = false;

  // The account binding.
  bool bound() const;
  // Passes when not closed and still bound; otherwise forgets the press, invalidates the
  // checkout, fails "identity_changed" when another account is signed in, and throws the
  // recorded failure ("disconnected" when none).
  void check();
  platform::Task<std::string> credential(bool forCleanup);
  // Takes its texts and body by value, so the task does not depend on the caller's arguments
  // staying alive while it waits.
  platform::Task<platform::Json> request(std::string method, std::string path,
                                         std::optional<platform::OrderedJson> body = std::nullopt);
  std::string uri(std::string_view path) const;
  void fail(std::optional<OstrelBrowserFailure> failure = std::nullopt);
  void setFrame(std::optional<DiroBrowserFramePayload> bytes);
  // Clears the merchant review state; nothing in the general browser.
  void invalidateCheckout();
  void notify();
  platform::Task<void> startClose();
  platform::Task<void> runClose();
  void recordCloseError(std::exception_ptr error);

  // Merchant operations (ostrel_browser_merchant.cpp).
  void requireShopMode() const;
  void invalidateCartObservation();
  bool observationFresh(std::chrono::steady_clock::time_point started) const;
  void watchExpiry(Observation& watch);
  void publishCart(OstrelCartSnapshotRef snapshot, std::string session,
                   std::chrono::steady_clock::time_point started);
  void checkCartResult(const std::string& session, std::int64_t generation,
                       std::chrono::steady_clock::time_point started);
  // Session, generation and start time are passed in by value, so they stay those of the request's
  // beginning even if the fields change while it waits.
  platform::Task<platform::Json> cartRequest(std::string method, std::string path, std::string session,
                                             std::int64_t generation,
                                             std::chrono::steady_clock::time_point started,
                                             std::optional<platform::OrderedJson> body,
                                             std::function<void()> onDispatch);

  // Input (ostrel_browser_input.cpp).
  void control(const std::string& kind, platform::Json fields);
  void cancelPendingScroll();
  void discardScrollTail();
  void forgetViewportChange();
  void acknowledge(const platform::Json& message);
  void releaseViewportIfChecked();
  bool navigationFrameReady() const;
  bool canInteractWithFrame(const OstrelBrowserFrameIdentityRef& identity) const;

  // Reception (ostrel_browser_reception.cpp).
  void receive(const OstrelBrowserMessage& message);
  void receiveText(const std::string& text);
  void receiveHeader(const platform::Json& header);
  void receiveImage(const DiroBrowserFramePayload& bytes, bool shareBytes);
  void receiveServerDownload(const platform::Json& message);
  void receiveOAuthCallback(const platform::Json& message);
  // Static with self by value: the task holds a share of the state, where a member call would hold
  // only a bare pointer.
  static platform::Task<void> listen(std::shared_ptr<Impl> self,
                                     std::shared_ptr<OstrelBrowserMessageStream> stream,
                                     platform::CancellationToken stop);
};

}  // namespace diro::browser
