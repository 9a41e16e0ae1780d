/*
 * Runs the Walmart page: it restores and saves the draft, follows the account and the app's
 * foreground, and passes the user's actions to the shared session. The tasks share one pattern:
 * take a lifetime ticket, await, check the ticket before touching any member, and ask owned()
 * before writing results that belong to the account. A failure becomes a notice or is dropped, but
 * a lifetime stop is thrown on, because the State may be gone by then. Most actions begin with
 * enabled(), and the session may be null throughout, in which case the draft still works.
 */
#include "walmart_page_state.h"

#include <diro/browser/pages/ostrel_review_sheets.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/utf16_text.h>
#include <diro/ui/keys.h>

#include <regex>

namespace diro::shopping {

using platform::LifetimeTicket;
using platform::OrderedJson;
using platform::Task;

namespace {

// Runs `step`, keeping only the failures that do not mean the screen is gone.
template <class Step>
bool failed(Step&& step) {
  try {
    step();
    return false;
  } catch (...) {
    // A lifetime stop has to end the calling task as well. Reported as an ordinary failure, it
    // would let that task go on using a State that no longer exists.
    if (platform::isLifetimeStop(std::current_exception())) throw;
    return true;
  }
}

// Takes the shared_ptr by value, so the coroutine itself keeps the session alive until close has
// finished, after the State has let go of it.
Task<void> closeQuietly(std::shared_ptr<WalmartSession> session) {
  try {
    Task<void> ending = session->close();
    co_await std::move(ending);
  } catch (...) {
    // Nothing is left to tell.
  }
}

}  // namespace

// store_ is built from the member accountScope_, since the parameter has been moved from by then;
// accountScope_ must stay declared ahead of store_. build comes before the listeners because their
// handlers touch the widgets.
DiroWalmartPage::State::State(DiroWalmartPage& page, std::string accountScope, ScopeProbe scopeProbe,
                              platform::Listenable& accountController, std::shared_ptr<WalmartSession> session,
                              Dependencies dependencies)
    : page_(page),
      accountScope_(std::move(accountScope)),
      scopeProbe_(std::move(scopeProbe)),
      session_(std::move(session)),
      store_(accountScope_, dependencies.preferences),
      lifecycle_(page) {
  build();
  lifecycleListening_ = lifecycle_.listen([this](ui::AppLifecycleState state) { lifecycleChanged(state); });
  accountListening_ = accountController.listen([this] { identity(); });
  if (session_) {
    sessionListening_ = session_->listen([this] { changed(); });
    browserListening_ = browser()->listen([this] { changed(); });
    // A new frame only asks for a redraw. It does not go through changed, which also looks at the
    // sign-in fields.
    frameListening_ = browser()->frameNotifier().listen([this] { refreshSoon_.ask(); });
  }
  refresh();
  run(restore(), "Restoring the Walmart draft");
}

// The lifetime ends first, so waiting tasks stop instead of returning to destroyed members.
// Closing the session is started with platform::spawn, outside that lifetime, because it has to go
// on after the State is gone.
DiroWalmartPage::State::~State() {
  lifetime_.end();
  lifecycleListening_.cancel();
  accountListening_.cancel();
  sessionListening_.cancel();
  browserListening_.cancel();
  frameListening_.cancel();
  if (session_) platform::spawn(closeQuietly(session_), "Closing the Walmart session");
}

// Loads the stored draft, then connects the session if the page is still in use. A draft that
// cannot be read leaves the workspace as it was and shows a notice.
Task<void> DiroWalmartPage::State::restore() {
  const LifetimeTicket ticket = lifetime_.ticket();
  bool unreadable = false;
  try {
    Task<WalmartWorkspace> loading = store_.load();
    WalmartWorkspace loaded = co_await std::move(loading);
    ticket.check();
    // The account can change while the draft loads; a draft of the former account must not be put
    // into the field.
    if (owned()) {
      workspace_ = loaded;
      query_.setText(loaded.query());
    }
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception())) throw;
    unreadable = true;
  }
  ticket.check();
  if (unreadable && owned()) message_ = kWalmartDraftUnreadableNotice;
  // Set after a failed load too. Until then save does nothing, and enough is known now for it to
  // write.
  loading_ = false;
  refresh();
  // In the background nothing is connected here; lifecycleChanged calls visibility once the app
  // comes forward again.
  if (!owned() || !inForeground_) co_return;
  if (session_) {
    Task<void> connecting = session_->connect();
    co_await std::move(connecting);
    ticket.check();
  }
  Task<void> showing = visibility(false);
  co_await std::move(showing);
}

void DiroWalmartPage::State::save() {
  // Saving before restore has finished would write the empty starting state over the stored draft.
  if (!owned() || loading_) return;
  std::optional<WalmartWorkspace> draft;
  try {
    draft.emplace(WalmartWorkspace::Fields{query_.text(), workspace_.tab(), workspace_.demoStep()});
  } catch (const FormatError&) {
    return;  // a text the draft refuses is neither kept nor written
  }
  workspace_ = *draft;
  run(saved(store_.save(*draft)), "Saving the Walmart draft");
}

// Waits for a write that save has begun and turns a failure into a notice. save itself returns
// without waiting.
Task<void> DiroWalmartPage::State::saved(Task<void> saving) {
  const LifetimeTicket ticket = lifetime_.ticket();
  bool refused = false;
  try {
    co_await std::move(saving);
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception())) throw;
    refused = true;
  }
  ticket.check();
  if (refused && owned()) {
    message_ = kWalmartDraftNotSavedNotice;
    refresh();
  }
}

// Tells the session whether the page is on screen. It connects first if the page is shown, and
// with reobserve it finally asks an idle session to resume.
Task<void> DiroWalmartPage::State::visibility(bool reobserve) {
  if (!session_) co_return;
  const LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<WalmartSession> session = session_;
  if (shown() && !loading_) {
    Task<void> connecting = session->connect();
    co_await std::move(connecting);
    ticket.check();
  }
  // shown() is asked again after the wait, so a user who left while the session was connecting is
  // reported as gone.
  Task<void> telling = session->setVisible(shown());
  co_await std::move(telling);
  ticket.check();
  if (reobserve && shown() && owned() && !session->busy()) {
    Task<void> resuming = session->resume();
    co_await std::move(resuming);
  }
}

void DiroWalmartPage::State::lifecycleChanged(ui::AppLifecycleState state) {
  const bool foreground = state == ui::AppLifecycleState::resumed;
  // Every state other than resumed counts as background, so a step from one background state to
  // another changes nothing.
  if (foreground == inForeground_) return;
  inForeground_ = foreground;
  if (!foreground) {
    // The typed sign-in details are dropped when the app leaves the foreground, while the search
    // text stays.
    identifier_.clear();
    password_.clear();
    code_.clear();
  }
  refresh();
  run(visibility(foreground), "Following the app's foreground");
}

// Runs on each account change. If the page's account is no longer the current one, typed text and
// the workspace are emptied and the session is told. Nothing is saved, since save refuses without
// ownership.
void DiroWalmartPage::State::identity() {
  if (!owned()) {
    query_.clear();
    identifier_.clear();
    password_.clear();
    code_.clear();
    demoShown_ = false;
    workspace_ = WalmartWorkspace();
    if (session_) session_->identityChanged();
  }
  changed();
}

// Empties a secret field as soon as the remote page is no longer at its step. Moving from
// "password" to "code" clears the password, and without a session both are cleared.
void DiroWalmartPage::State::changed() {
  const std::string kind = session_ ? session_->observationKind() : std::string();
  if (kind != "password") password_.clear();
  if (kind != "code") code_.clear();
  refreshSoon_.ask();
}

Task<void> DiroWalmartPage::State::tab(WalmartTab tab) {
  if (!enabled()) co_return;
  const LifetimeTicket ticket = lifetime_.ticket();
  // Keeps the old query for the moment; the save below rebuilds the workspace with the text now in
  // the field.
  workspace_ = WalmartWorkspace({workspace_.query(), tab, workspace_.demoStep()});
  message_.reset();
  if (tab != WalmartTab::orders) demoShown_ = false;
  save();
  refresh();
  Task<void> showing = visibility(false);
  co_await std::move(showing);
  ticket.check();
  // While the simulated tracking is shown, the live session stays on its page.
  if (!demoShown_ && session_) {
    Task<void> navigating = session_->navigate(tab);
    co_await std::move(navigating);
  }
}

// An empty optional means the text already in the field. The draft is saved before the session is
// looked at, so the query is kept even when there is nothing to search with.
Task<void> DiroWalmartPage::State::search(std::optional<std::string> text) {
  if (!enabled()) co_return;
  if (text) query_.setText(*text);
  save();
  if (!session_) {
    message_ = kWalmartConnectNotice;
    refresh();
    co_return;
  }
  Task<void> searching = session_->search(query_.text());
  co_await std::move(searching);
}

Task<void> DiroWalmartPage::State::select(double x, double y, double areaWidth, double areaHeight) {
  browser::OstrelBrowserController* controller = browser();
  if (!enabled() || !controller || !controller->frame()) co_return;
  const std::optional<std::pair<int, int>> point = browser::OstrelBrowserController::mapPoint(
      controller->viewportWidth(), controller->viewportHeight(), x, y, areaWidth, areaHeight);
  // The point lies outside the drawn page, for example in the empty margin beside it.
  if (!point) co_return;
  // During verification the tap goes straight to the controller as a plain tap, without a frame
  // digest or a follow-up. A failure is dropped, and the user can tap again.
  if (controller->requiresHumanVerification()) {
    failed([&] { controller->control("tap", platform::Json{{"x", point->first}, {"y", point->second}}); });
    co_return;
  }
  const LifetimeTicket ticket = lifetime_.ticket();
  // Names the frame the coordinates were taken from, so the selection carries the picture it
  // refers to.
  const std::string digest = platform::sha256Hex(controller->frame()->bytes());
  Task<void> selecting = act("select", OrderedJson{{"x", point->first}, {"y", point->second}, {"frameDigest", digest}});
  co_await std::move(selecting);
  ticket.check();
  // Only a tap that ended in a selected product opens the quantity review; other taps end here.
  if (owned() && session_->observationKind() == "selection") {
    Task<void> reviewing = quantity();
    co_await std::move(reviewing);
  }
}

Task<void> DiroWalmartPage::State::act(std::string kind, OrderedJson payload) {
  if (!session_) co_return;
  std::shared_ptr<WalmartSession> session = session_;
  Task<void> acting = session->act(std::move(kind), std::move(payload));
  co_await std::move(acting);
}

// Reads the selected product and waits for the cart review to close. busy_ covers both steps and
// is cleared after a failure too.
Task<void> DiroWalmartPage::State::quantity() {
  browser::OstrelBrowserController* controller = browser();
  if (!enabled() || !controller) co_return;
  const LifetimeTicket ticket = lifetime_.ticket();
  busy_ = true;
  refresh();
  bool refused = false;
  try {
    Task<browser::OstrelProductSnapshotRef> reading = controller->reviewProduct();
    browser::OstrelProductSnapshotRef product = co_await std::move(reading);
    ticket.check();
    if (owned()) {
      Task<void> reviewing = browser::showOstrelProductCartReview(
          *controller, page_,
          [this, ticket] {
            // The sheet may call this after the page has gone, so the ticket is asked before any
            // member is read.
            if (ticket.holds() && owned()) {
              message_ = kWalmartQuantityConfirmed;
              refresh();
            }
          },
          std::move(product));
      co_await std::move(reviewing);
    }
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception())) throw;
    refused = true;
  }
  ticket.check();
  if (refused && owned()) message_ = kWalmartOfferUnavailable;
  busy_ = false;
  refresh();
}

Task<void> DiroWalmartPage::State::description() {
  if (!enabled() || !session_) co_return;
  const LifetimeTicket ticket = lifetime_.ticket();
  Task<void> asking = act("description");
  co_await std::move(asking);
  ticket.check();
  if (!owned()) co_return;
  const std::optional<platform::Json>& observation = session_->observation();
  if (!observation || !observation->contains("description") || !observation->at("description").is_string()) co_return;
  const std::string text = observation->at("description").get<std::string>();
  // The limit counts UTF-16 units, so a character outside the basic plane, such as most emoji,
  // counts as two. A longer text is not shown at all rather than cut.
  if (static_cast<std::size_t>(platform::utf16Length(text)) > kWalmartDescriptionLimit) co_return;
  Task<void> showing = showDescription(text);
  co_await std::move(showing);
}

Task<void> DiroWalmartPage::State::cart() {
  browser::OstrelBrowserController* controller = browser();
  if (!enabled() || !controller) co_return;
  const LifetimeTicket ticket = lifetime_.ticket();
  busy_ = true;
  refresh();
  bool refused = false;
  try {
    // With a cart operation still pending, the cart is not read again and the sheet opens
    // directly.
    if (!controller->pendingCartOperationId()) {
      Task<browser::OstrelCartSnapshotRef> reading = controller->reviewCart();
      co_await std::move(reading);
      ticket.check();
    }
    if (owned()) {
      Task<void> showing = showCart();
      co_await std::move(showing);
    }
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception())) throw;
    refused = true;
  }
  ticket.check();
  if (refused && owned()) message_ = kWalmartCartUnverified;
  busy_ = false;
  refresh();
}

Task<void> DiroWalmartPage::State::login() {
  if (!enabled() || !session_) co_return;
  const std::string identifier = identifier_.text();
  // The field is emptied before sending, so the name has to be typed again if the sending fails.
  identifier_.clear();
  Task<void> sending = act("loginIdentifier", OrderedJson{{"identifier", identifier}, {"challengeId", session_->challengeId()}});
  co_await std::move(sending);
}

Task<void> DiroWalmartPage::State::submitSecret(bool code) {
  if (!enabled() || !session_) co_return;
  platform::TextEditingController& field = code ? code_ : password_;
  std::string secret = field.text();
  // Cleared before the checks, so a refused entry does not stay in the field either. The code must
  // be exactly six digits: "12345" and "123 456" are both refused.
  field.clear();
  static const std::regex kSixDigits("^[0-9]{6}$");
  if (code && !std::regex_match(secret, kSixDigits)) {
    message_ = kWalmartCodeRefused;
    refresh();
    co_return;
  }
  if (!code && secret.empty()) {
    message_ = kWalmartPasswordMissing;
    refresh();
    co_return;
  }
  message_.reset();
  OrderedJson payload{{"challengeId", session_->challengeId()}, {code ? "code" : "password", std::move(secret)}};
  Task<void> sending = act(code ? "loginCode" : "loginPassword", std::move(payload));
  co_await std::move(sending);
}

Task<void> DiroWalmartPage::State::forget() {
  browser::OstrelBrowserController* controller = browser();
  if (!enabled() || !controller) co_return;
  const LifetimeTicket ticket = lifetime_.ticket();
  bool refused = false;
  try {
    Task<void> forgetting = controller->forget();
    co_await std::move(forgetting);
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception())) throw;
    refused = true;
  }
  ticket.check();
  // The notice is given only once the controller has finished without an error.
  if (!refused && owned()) message_ = kWalmartForgotten;
  refresh();
}

Task<void> DiroWalmartPage::State::resetDraft() {
  const LifetimeTicket ticket = lifetime_.ticket();
  bool refused = false;
  try {
    Task<void> resetting = store_.reset();
    co_await std::move(resetting);
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception())) throw;
    refused = true;
  }
  ticket.check();
  if (refused || !owned()) co_return;
  message_.reset();
  // Writes a fresh draft from the current field and workspace after the stored one has been reset.
  // If the reset fails, the task has already returned and nothing is written.
  save();
  refresh();
}

void DiroWalmartPage::State::setDemo(bool on) {
  if (on == demoShown_) return;
  demoShown_ = on;
  refresh();
  // Leaving the simulation passes true, so the session may resume; entering it passes false.
  run(visibility(!on), "Following the simulated tracking");
}

void DiroWalmartPage::State::advanceDemo() {
  // The steps run from 0 to 4 and start over: after 4 comes (4 + 1) % 5, which is 0.
  workspace_ = WalmartWorkspace({workspace_.query(), workspace_.tab(), (workspace_.demoStep() + 1) % 5});
  save();
  refresh();
}

DiroWalmartPage::DiroWalmartPage(std::string accountScope, ScopeProbe scopeProbe, platform::Listenable& accountController,
                                 std::shared_ptr<WalmartSession> session, Dependencies dependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "walmart");
  state_ = std::make_unique<State>(*this, std::move(accountScope), std::move(scopeProbe), accountController,
                                   std::move(session), dependencies);
}

// Defined in this source because destroying the unique_ptr needs the full State type.
DiroWalmartPage::~DiroWalmartPage() = default;

// These return references into the State, so what they show changes with the page, and they must
// not be kept after it is destroyed.
const WalmartWorkspace& DiroWalmartPage::workspace() const { return state_->workspace_; }
const std::optional<std::string>& DiroWalmartPage::message() const { return state_->message_; }
bool DiroWalmartPage::loading() const { return state_->loading_; }

}  // namespace diro::shopping
