#pragma once

// OstrelBrowserController drives one remote browser session from opening to closing: it opens
// the session at the browser service, reads the session's stream into the state a screen
// draws (frame picture, page size, address, title, loading, human verification, error text,
// server-download notice), sends input back, binds everything to the account signed in when it
// was built and closes the session within a bounded cleanup. Listeners hear every change of
// that state; the frame picture has a notifier of its own.
//
// Two modes: the general browser (any public web address, navigation, resizing, OAuth
// hand-offs, server downloads) and the merchant mode (one merchant's shop).

#include <diro/accounts/browser_oauth_handoff.h>
#include <diro/browser/browser_frame_identity.h>
#include <diro/browser/browser_frame_payload.h>
#include <diro/browser/ostrel_browser_failure.h>
#include <diro/browser/ostrel_product_snapshot.h>
#include <diro/browser/ostrel_browser_transport.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace diro::browser {

// An operation the session's mode does not offer.
class OstrelUnsupportedOperation : public std::logic_error {
 public:
  explicit OstrelUnsupportedOperation(const std::string& message) : std::logic_error(message) {}
};

// The merchant's own web domain (a build setting): merchant frames must come from it or from
// one of its subdomains.
std::string ostrelMerchantDomain();

// The current frame picture, announced to its own listeners whenever it becomes another
// object (an unchanged picture keeps its object and announces nothing).
class OstrelBrowserFrameNotifier : public platform::ChangeNotifier {
 public:
  const std::optional<DiroBrowserFramePayload>& value() const { return value_; }
  void setValue(std::optional<DiroBrowserFramePayload> value);

 private:
  std::optional<DiroBrowserFramePayload> value_;
};

struct OstrelBrowserControllerOptions {
  bool genericBrowser = false;
  // Only in the general browser; validated at once.
  std::optional<accounts::DiroBrowserOAuthRedirect> oauthRedirect;
  // By default an IoOstrelBrowserTransport whose renewal token is the bound token function.
  std::shared_ptr<OstrelBrowserTransport> transport;
  // Makes the separate transport of the merchant account operations.
  std::function<std::shared_ptr<OstrelBrowserTransport>()> accountTransportFactory;
  // The cleanup budget, the token's time limit and the merchant observations; the system
  // clock when null.
  platform::Clock* clock = nullptr;
};

class OstrelBrowserController : public platform::Listenable {
 public:
  // The account signed in now, or nullopt.
  using AccountProbe = std::function<std::optional<std::string>()>;
  // An identity token of the signed-in account.
  using TokenSource = std::function<platform::Task<std::string>()>;
  using TransportFactory = std::function<std::shared_ptr<OstrelBrowserTransport>()>;

  using Options = OstrelBrowserControllerOptions;


  // FormatError "Secure browser service required" for a base that is not https without user
  // information, query or fragment; ArgumentError "OAuth requires the general browser." for a
  // hand-off in merchant mode; FormatError "Invalid OAuth handoff." for a bad hand-off.
  OstrelBrowserController(std::string serviceBase, AccountProbe accountProbe, std::string accountId,
                          TokenSource tokenSource, Options options = {});
  // Disposes.
  ~OstrelBrowserController() override;
  OstrelBrowserController(const OstrelBrowserController&) = delete;
  OstrelBrowserController& operator=(const OstrelBrowserController&) = delete;

  platform::ListenerId addListener(std::function<void()> listener) override;
  void removeListener(platform::ListenerId id) override;
  platform::Subscription listen(std::function<void()> listener) override;

  // Opens the session. The general browser needs a public `query` (FormatError "Public HTTPS
  // address required."); an OAuth session refuses `remember` (FormatError "OAuth sessions
  // are transient."). Refused capabilities fail "browser_unavailable"; a bad session reply
  // fails with FormatError "Invalid session", "Invalid download capability" or "Invalid
  // download limit" (an id that passed its check is kept, so closing still deletes it).
  platform::Task<void> open(std::string action, bool remember,
                            std::optional<std::string> query = std::nullopt);

  // Input. Sends one control message, drops it, or merges it into the scroll in flight;
  // throws the validation errors of the input rules, or the failure that ended the session
  // when the send failed.
  void control(const std::string& kind, platform::Json fields = platform::Json::object());
  void startPress(int x, int y);
  void endPress();
  void cancelPendingScroll();

  // Merchant operations. Every observation belongs to one session and account and lasts 30 s;
  // a cart change whose outcome is not known stays pending until a reconcile verifies it. In
  // the general browser they throw OstrelUnsupportedOperation "Shop actions are unavailable
  // in Dodure.".
  platform::Task<OstrelProductSnapshotRef> reviewProduct();
  OstrelProductSnapshotRef productSnapshot() const;
  platform::Task<OstrelCartSnapshotRef> reviewCart();
  OstrelCartSnapshotRef cartSnapshot() const;
  std::optional<std::string> pendingCartOperationId() const;
  // `offer` must be the very object productSnapshot() holds now.
  platform::Task<OstrelCartResultRef> setCartQuantity(OstrelProductSnapshotRef offer, int quantity);
  platform::Task<OstrelCartResultRef> reconcileCart();
  platform::Task<platform::Json> walmartAction(std::string actionId, std::string kind,
                                               platform::OrderedJson payload);
  platform::Task<bool> remembered();
  // Closes the session, then forgets the remembered merchant sign-in on a transport of its own.
  platform::Task<void> forget();
  // The jobs assistant's form filling on a general session ("diro.application.v1").
  platform::Task<platform::Json> applicationAction(platform::OrderedJson message);

  // Closes once; every call waits for the same closing.
  platform::Task<void> close();
  void dispose();

  // State for the screen.
  OstrelBrowserFrameNotifier& frameNotifier();
  const std::optional<DiroBrowserFramePayload>& frame() const;
  OstrelBrowserFrameIdentityRef shownIdentity() const;
  const std::optional<std::string>& sessionId() const;
  bool isClosed() const;
  bool isDisposed() const;
  bool isGeneralBrowser() const;
  // Whether the account probe still gives the account the controller was built for.
  bool boundAccountSignedIn() const;
  int viewportWidth() const;
  int viewportHeight() const;
  // Before open: the page size the session starts with.
  void setViewport(int width, int height);
  const std::string& urlOrigin() const;
  const std::optional<std::string>& title() const;
  const std::optional<std::string>& url() const;
  bool loading() const;
  const std::optional<std::string>& errorMessage() const;
  const std::optional<OstrelBrowserFailure>& failure() const;
  const std::optional<std::string>& serverDownloadStatus() const;
  bool cartPreparationAvailable() const;
  std::int64_t lastControlSeq() const;
  bool viewportChangePending() const;

  // Each answers for the bound account only.
  bool requiresHumanVerification() const;
  bool supportsScrollAnchor() const;
  bool supportsExtendedKeyboard() const;
  bool serverDownloadsAvailable() const;
  std::optional<accounts::DiroBrowserOAuthCallback> oauthCallback() const;
  std::optional<std::string> serverDownloadNotice() const;

  // Whether the shown frame reflects the last navigation.
  bool navigationFrameReady() const;
  // Whether input may be aimed at the frame with that identity.
  bool canInteractWithFrame(const OstrelBrowserFrameIdentityRef& identity) const;

  // The transform for a geometry, from a cache of one entry.
  static OstrelBrowserViewportTransform viewportTransform(int frameWidth, int frameHeight,
                                                          double areaWidth, double areaHeight);
  static std::optional<std::pair<int, int>> mapPoint(int frameWidth, int frameHeight, double x,
                                                     double y, double areaWidth, double areaHeight);

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace diro::browser
