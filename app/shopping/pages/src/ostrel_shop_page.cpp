/*
 * Carries out the user's actions on the shop screen: drawing keywords from the brief, asking for
 * recommendations, adding plan items and passing merchant links on. Each action changes the shared
 * state and then redraws, at once through refresh or later through refreshSoon_. A coroutine takes
 * a lifetime ticket before it waits and checks it before touching the state again, since the
 * screen may have gone meanwhile. A separate generation number decides whether a finished
 * recommendation still belongs to what the screen shows.
 */
#include "ostrel_shop_brief.h"
#include "ostrel_shop_state.h"

#include <diro/platform/errors.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/text_helpers.h>
#include <diro/shopping/shop_daily_keywords.h>
#include <diro/shopping/shop_privacy_guard.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/overlay_host.h>

namespace diro::shopping {

using platform::LifetimeTicket;
using platform::Task;

namespace {

// The guard's answer for a text the screen would send or keep: none when it may go, else the
// sentence to show.
std::optional<std::string> refusalOf(const std::string& text) {
  try {
    const OstrelShopPrivacyResult result = OstrelShopPrivacyGuard::check(text);
    if (!result.allowed) return result.explanation;
  } catch (const ArgumentError&) {
    // An exception from the guard becomes an ordinary refusal here, so callers have one result to
    // test.
    return std::string(kShopBriefTooLong);
  }
  return std::nullopt;
}

long long microsecondsNow() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

DiroOstrelShopPage::State::State(DiroOstrelShopPage& page, std::string accountScope, OstrelShopHandoffCallback handoff,
                                 std::shared_ptr<DiroOstrelShopStore> store, std::shared_ptr<DiroOstrelShopSync> sync,
                                 OstrelShopRecommendCall recommend, OstrelShopTab firstTab)
    : page_(page),
      accountScope_(std::move(accountScope)),
      handoff_(std::move(handoff)),
      store_(std::move(store)),
      sync_(std::move(sync)),
      recommend_(std::move(recommend)),
      tab_(firstTab) {
  planQuantity_.setText("1");
  for (platform::TextEditingController& field : brief_) {
    // Each edit of any brief field goes through invalidateBrief, so keywords and a reply never
    // outlive the text they came from.
    briefListening_.push_back(field.listen([this] { invalidateBrief(); }));
  }
  build();
  readDailyKeywords();
  refresh();
  // Today is read on the clock of the window the screen is shown in.
  anchoring_ = ui::onAnchored(page_, [this](Gtk::Window&) {
    readDailyKeywords();
    refresh();
  });
  // Without a sync engine nothing is loaded, and the plan begins as the empty one.
  if (sync_) lifetime_.spawn(initialize(), "Loading the Shop plan");
}

DiroOstrelShopPage::State::~State() {
  // Set before anything else is taken down, so a late field notification or request finds the
  // screen closed and returns. The raised generation also makes a running recommendation stale.
  closed_ = true;
  ++generation_;
  briefListening_.clear();
  lifetime_.end();
}

platform::UtcTime DiroOstrelShopPage::State::now() const {
  // The page has no host until it is placed in a window, so the first reading in the constructor
  // can fall back to the system clock.
  const ui::OverlayHost* host = ui::OverlayHost::maybeOf(page_);
  const auto time = host ? host->clock().now() : std::chrono::system_clock::now();
  return std::chrono::time_point_cast<std::chrono::microseconds>(time);
}

void DiroOstrelShopPage::State::readDailyKeywords() {
  daily_.clear();
  dailyRefusal_.reset();
  try {
    daily_ = DiroOstrelShopDailyKeywords::forDate(platform::DiroLocalTimeZone().dateOf(now()), accountScope_).keywords();
  } catch (const ArgumentError& error) {
    // A device clock before the first keyword day (or a scope the keywords refuse): the
    // sentence stands in for the chips, and nothing can be interpreted.
    dailyRefusal_ = error.message();
  }
}

Task<void> DiroOstrelShopPage::State::initialize() {
  const LifetimeTicket ticket = lifetime_.ticket();
  std::optional<DiroOstrelShopSnapshot> snapshot;
  try {
    Task<DiroOstrelShopSnapshot> loading = sync_->initialize();
    snapshot = co_await std::move(loading);
  } catch (...) {
    // A lifetime stop means the screen is ending, not that loading failed, so it must pass through
    // instead of becoming a message.
    if (platform::isLifetimeStop(std::current_exception())) throw;
  }
  ticket.check();
  if (!snapshot) {
    setMessage(std::string(kShopPlanNeedsReview));
    co_return;
  }
  plan_ = snapshot->plan;
  // Written directly because the refresh below shows it at once; setMessage would only ask for a
  // second redraw.
  if (!snapshot->droppedOperations.empty()) message_ = kShopChangeDropped;
  refresh();
}

void DiroOstrelShopPage::State::setAccountScope(std::string scope) {
  if (scope == accountScope_) return;
  accountScope_ = std::move(scope);
  // Makes a reply requested under the old scope stale. The request itself is not cancelled, and
  // requesting_ stays set until it ends.
  discardRecommendation(true);
  for (platform::TextEditingController& field : brief_) field.clear();
  // Must follow the clearing of the fields: while a request runs, their notifications reach
  // invalidateBrief, which would leave "The brief changed" on the screen.
  message_.reset();
  readDailyKeywords();
  refresh();
}

void DiroOstrelShopPage::State::discardRecommendation(bool clearKeywords) {
  // A run in flight compares this number with its own when it returns, so raising it is enough to
  // have the result dropped.
  ++generation_;
  reply_.reset();
  if (clearKeywords) keywords_.clear();
  refreshSoon_.ask();
}

void DiroOstrelShopPage::State::invalidateBrief() {
  // With no keywords, reply or request there is nothing to invalidate, so typing a first brief
  // shows no message.
  if (closed_ || (keywords_.empty() && !reply_ && !requesting_)) return;
  discardRecommendation(true);
  setMessage(std::string(kShopBriefChanged));
}

void DiroOstrelShopPage::State::selectTab(OstrelShopTab tab) {
  // Another tab drops the reply but keeps the keywords, so they are still there on return.
  // Choosing the current tab again keeps both and clears only the message.
  if (tab != tab_) discardRecommendation(false);
  tab_ = tab;
  message_.reset();
  refresh();
}

void DiroOstrelShopPage::State::setMessage(std::optional<std::string> message) {
  message_ = std::move(message);
  refreshSoon_.ask();
}

// Checks the whole brief before drawing keywords from it; a refused brief leaves keywords_ as it
// was. Empty fields add only spaces, which the word pattern skips.
Task<void> DiroOstrelShopPage::State::prepareBrief() {
  std::string joined;
  for (const platform::TextEditingController& field : brief_) {
    if (!joined.empty()) joined += ' ';
    joined += field.text();
  }
  const std::string brief = platform::diroTrimmedText(joined);
  if (std::optional<std::string> refusal = refusalOf(brief)) {
    setMessage(refusal);
    co_return;
  }
  keywords_ = ostrelShopMeaningKeywords(brief);
  setMessage(keywords_.empty() ? "Tell Ostrel a little more about what the item should express."
                               : "Review these meaning keywords, then continue with Ostrel.");
  co_return;
}

// Keeps the fields apart by line, unlike the single line that prepareBrief reads. Fields "mug",
// blank and "calm" give two lines, "mug" and "calm"; the kept texts are not trimmed.
std::string DiroOstrelShopPage::State::productBrief() const {
  std::string joined;
  for (const platform::TextEditingController& field : brief_) {
    if (platform::diroTrimmedText(field.text()).empty()) continue;
    if (!joined.empty()) joined += '\n';
    joined += field.text();
  }
  return joined;
}

// Runs one request at a time and publishes its result only if the screen has not moved on. The
// arguments are taken by value because they must last across the wait.
Task<void> DiroOstrelShopPage::State::runRecommendation(std::string brief, std::vector<std::string> keywords,
                                                        OstrelShopRecommendationMode mode) {
  if (closed_ || requesting_) co_return;
  if (std::optional<std::string> refusal = refusalOf(brief)) {
    setMessage(refusal);
    co_return;
  }
  if (!recommend_) {
    setMessage(std::string(kShopNoAssistant));
    co_return;
  }
  const LifetimeTicket ticket = lifetime_.ticket();
  // The run's own number: if it starts as 3 and the user then edits the brief, generation_ becomes
  // 4 and the reply to 3 is ignored.
  const int generation = ++generation_;
  const std::string scope = accountScope_;
  const OstrelShopTab tab = tab_;
  requesting_ = true;
  message_.reset();
  reply_.reset();
  refresh();
  // Reads the state, so after the wait it may be called only once ticket.check() has passed.
  const auto current = [&] { return !closed_ && generation == generation_ && scope == accountScope_ && tab == tab_; };
  try {
    Task<OstrelShopRecommendationReply> asking =
        recommend_({.mode = mode, .brief = std::move(brief), .keywords = std::move(keywords)});
    OstrelShopRecommendationReply reply = co_await std::move(asking);
    ticket.check();
    if (current()) reply_ = std::move(reply);
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception())) throw;
    // An ordinary failure can also arrive after the screen has gone, so the ticket is checked on
    // this path too.
    ticket.check();
    if (current()) message_ = kShopRecommendationFailed;
  }
  // Reset for a stale result as well, since otherwise no later request could start.
  requesting_ = false;
  refresh();
}

Task<void> DiroOstrelShopPage::State::addPlanItem() {
  const std::string description = platform::diroTrimmedText(planItem_.text());
  if (std::optional<std::string> refusal = refusalOf(description)) {
    setMessage(refusal);
    co_return;
  }
  const std::optional<long long> quantity = ostrelShopWholeNumber(planQuantity_.text());
  // Accepts 1 and 999; "0", "1000" and "two" all get the same sentence, and the typed text stays
  // in the field.
  if (description.empty() || !quantity || *quantity < 1 || *quantity > 999) {
    setMessage(std::string(kShopQuantityRule));
    co_return;
  }
  std::optional<OstrelShopItem> item;
  std::optional<OstrelShopOperation> operation;
  try {
    item.emplace(OstrelShopItem::Fields{
        .id = "item-" + std::to_string(microsecondsNow()), .description = description, .quantity = *quantity});
    // The operation gets a copy of the item because the path without a sync engine still needs it
    // below.
    operation.emplace(OstrelShopOperation::Fields{.mutationId = "mutation-" + std::to_string(microsecondsNow()),
                                                  .type = OstrelShopOperationType::addItem,
                                                  .item = *item});
  } catch (const ArgumentError&) {
    setMessage(std::string("Keep the item description to 160 characters or fewer."));
    co_return;
  }
  // When signed in, the engine's snapshot replaces the whole plan; the item is not appended here,
  // which would risk showing it twice.
  if (sync_) {
    const LifetimeTicket ticket = lifetime_.ticket();
    std::optional<DiroOstrelShopSnapshot> snapshot;
    try {
      Task<DiroOstrelShopSnapshot> adding = sync_->enqueue(*operation);
      snapshot = co_await std::move(adding);
    } catch (...) {
      if (platform::isLifetimeStop(std::current_exception())) throw;
    }
    ticket.check();
    if (!snapshot) {
      // The description is left in its field so the user can try again.
      setMessage(std::string(kShopItemNotSaved));
      co_return;
    }
    plan_ = snapshot->plan;
    planItem_.clear();
    // A dropped change is reported first, even when nothing is pending; otherwise the pending list
    // tells an offline addition from a synced one.
    if (!snapshot->droppedOperations.empty()) {
      message_ = kShopChangeDropped;
    } else {
      message_ = snapshot->pendingOperations.empty() ? kShopAddedSynced : kShopAddedOffline;
    }
    refresh();
    co_return;
  }
  // Works on a copy, so if the plan's constructor refuses the longer list, plan_ keeps its former
  // items.
  std::vector<OstrelShopItem> items = plan_.items();
  items.push_back(*item);
  try {
    plan_ = OstrelShopPlan({.version = 1, .merchant = OstrelShopMerchant::walmart, .state = OstrelShopPlanState::ready,
                            .items = std::move(items), .budgetNote = plan_.budgetNote()});
  } catch (const ArgumentError&) {
    setMessage("Your local plan holds at most " + std::to_string(OstrelShopPlan::kMaxItems) + " items.");
    co_return;
  }
  planItem_.clear();
  message_ = kShopAddedLocally;
  refresh();
}

Task<void> DiroOstrelShopPage::State::open(std::string kind, std::optional<std::string> query) {
  const LifetimeTicket ticket = lifetime_.ticket();
  bool failed = false;
  try {
    // Built inside the try, so a handoff that cannot be constructed is reported like one that
    // fails to open.
    Task<void> opening = handoff_(OstrelShopHandoff(std::move(kind), std::move(query)));
    co_await std::move(opening);
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception())) throw;
    failed = true;
  }
  ticket.check();
  if (failed) setMessage(std::string("That Walmart page could not be opened."));
}

DiroOstrelShopPage::DiroOstrelShopPage(std::string accountScope, OstrelShopHandoffCallback handoff,
                                       std::shared_ptr<DiroOstrelShopStore> store,
                                       std::shared_ptr<DiroOstrelShopSync> sync, OstrelShopRecommendCall recommend,
                                       OstrelShopTab firstTab)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "ostrel-shop");
  // The state builds its widgets into the page while state_ is still null, so nothing called
  // during that construction may go through the page's own accessors.
  state_ = std::make_unique<State>(*this, std::move(accountScope), std::move(handoff), std::move(store),
                                   std::move(sync), std::move(recommend), firstTab);
}

// Defined here because destroying the unique_ptr needs the full State type, which the public
// header only declares.
DiroOstrelShopPage::~DiroOstrelShopPage() = default;

void DiroOstrelShopPage::setAccountScope(std::string accountScope) { state_->setAccountScope(std::move(accountScope)); }
OstrelShopTab DiroOstrelShopPage::selectedTab() const { return state_->tab_; }
// This and the other reference accessors show the live state: the value changes with later actions
// and ends with the page.
const OstrelShopPlan& DiroOstrelShopPage::plan() const { return state_->plan_; }
const std::vector<std::string>& DiroOstrelShopPage::meaningKeywords() const { return state_->keywords_; }
const std::optional<std::string>& DiroOstrelShopPage::message() const { return state_->message_; }
bool DiroOstrelShopPage::requesting() const { return state_->requesting_; }
bool DiroOstrelShopPage::tablet() const { return state_->tablet_; }

}  // namespace diro::shopping
