/*
 * Shows one owner's gift account as a keyed list and runs its network steps one at a time. rows()
 * turns the current state into row descriptors, and buildRow() turns a descriptor into a widget.
 * The buttons in those widgets hand a step to run(), which sets busy_, awaits the step through
 * runStep() and then has changed() rebuild the rows. The steps build on each other: connecting
 * verifies the account, searching fills catalog_, choosing fills chosen_, details_ and facts_, and
 * invoicing needs them. A step that touches the page again after an await first checks a lifetime
 * ticket, and often the signed-in owner as well.
 */
#include <diro/rings/pages/daza_ra_account_page.h>

#include "rings_page_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/platform/crypto.h>
#include <diro/platform/loopback_port.h>
#include <diro/rings/daza_ra_catalog.h>
#include <diro/rings/daza_ra_invoice_rules.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <glib.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

namespace diro::rings::pages {

namespace {

using platform::OrderedJson;
using Kind = DazaRaAccountRow::Kind;

constexpr const char* kIntro =
    "Your personal provider connection and gift history are stored privately on this device. Each verified "
    "fulfilled gift earns 1,000,000 Rings once. Future physical rewards are not available yet.";
constexpr const char* kNotRestored =
    "Local gift history could not be restored. Connection and purchases are blocked to preserve existing orders.";
constexpr const char* kAwaitingQualification =
    "Live giving is awaiting provider and delivery qualification. No purchase can be made yet.";
constexpr const char* kNoCatalog =
    "No usable catalog results were returned. Availability must be confirmed for this country.";
constexpr const char* kNoFacts = "Provider terms and denominations could not be read. Purchase remains unavailable.";

// Text made up of blanks gives an empty string. Otherwise a kept character exists, so the search
// from the back cannot fail. For "  25 \n" the first kept index is 2 and the last is 3, so 3 - 2 +
// 1 = 2 characters are copied: "25".
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// No reserved character is let through and non-ASCII bytes are escaped too, so a value cannot
// split the query it is put into: "a/b+c" becomes "a%2Fb%2Bc". GLib hands over the buffer, which
// is copied and then released with g_free.
std::string queryEscaped(const std::string& text) {
  char* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  std::string made = escaped;
  g_free(escaped);
  return made;
}

std::string blanks(std::string text) {
  for (char& c : text) {
    if (c == '_') c = ' ';
  }
  return text;
}

// A string is returned bare, because dump() would put quotes around it. Null becomes empty text,
// and a number such as 25 becomes "25".
std::string textOf(const OrderedJson& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

std::unique_ptr<Gtk::Widget> column(int spacing = 8) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing);
  return box;
}

// The cast is unchecked, so the widget must be a Gtk::Box, as those from column() are.
Gtk::Box& boxOf(std::unique_ptr<Gtk::Widget>& widget) { return static_cast<Gtk::Box&>(*widget); }

// The button is managed, so the container it is packed into owns it and the returned reference
// stays usable for connecting a handler. Its enabled state is fixed here; a change of busy_
// reaches it by the row being built again.
Gtk::Button& button(const std::string& label, const std::string& key, bool enabled,
                    const char* style = "diro-tonal") {
  auto* made = Gtk::make_managed<Gtk::Button>(label);
  made->get_style_context()->add_class(style);
  made->set_sensitive(enabled);
  made->set_halign(Gtk::ALIGN_START);
  ui::setKey(*made, key);
  return *made;
}

}  // namespace

// Listening starts after the rows and the list exist, since changed() writes to rows_. The session
// is taken only if the owner is signed in at this moment; the other methods therefore test
// session_ or depend on rows() having done so.
DazaRaAccountPage::DazaRaAccountPage(std::shared_ptr<accounts::DiroAuthController> auth, std::string owner,
                                     std::optional<DazaRaCountry> country, DazaRaAccountPageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      auth_(std::move(auth)),
      owner_(std::move(owner)),
      country_(std::move(country)),
      options_(std::move(options)),
      rows_([](const DazaRaAccountRow& row) { return row.key; }) {
  ui::setKey(*this, "daza-ra-account-page");
  get_style_context()->add_class("diro-scaffold");
  pack_start(ringsAppBar("Daza RA · Bitrefill", nullptr, {}), Gtk::PACK_SHRINK);
  rows_.assign(rows());
  list_ = Gtk::make_managed<ui::ListView>(rows_, [this](int index) { return buildRow(index); },
                                          ui::ListViewOptions{.rowSpacing = 12,
                                                              .padding = {.left = 16, .top = 16, .right = 16, .bottom = 24},
                                                              .estimatedRowHeight = 80});
  ui::setKey(*list_, "bitrefill-list");
  list_->set_vexpand(true);
  pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  if (auth_) authChanges_ = auth_->listen([this] { changed(); });
  if (auth_ && ownerSignedIn()) {
    // Works from the members, because the constructor's parameters have been moved from by now.
    session_ = DazaRaAccountSession::forOwner(auth_, owner_, options_.session);
    givingChanges_ = session_->giving().listen([this] { changed(); });
    // The step holds its own reference to the session and does not capture the page. As this load
    // goes through run(), the page starts out busy and its buttons stay disabled until the load
    // ends.
    std::shared_ptr<DazaRaAccountSession> session = session_;
    run([session] { return session->load(); }, "Loading the giving account");
  }
}

// The subscriptions go first, so that no notification can call changed() on a page being torn
// down. Ending the lifetime then covers the steps that are still suspended.
DazaRaAccountPage::~DazaRaAccountPage() {
  authChanges_ = {};
  givingChanges_ = {};
  lifetime_.end();
}

// Compares the uid of this moment with the owner the page was built for, so another signed-in
// account counts as signed out. An empty owner does not match. The steps ask again after their
// awaits, since the account can change while they are suspended.
bool DazaRaAccountPage::ownerSignedIn() const {
  if (owner_.empty() || !auth_) return false;
  std::optional<std::string> now = auth_->uid();
  return now && *now == owner_;
}

bool DazaRaAccountPage::owned() const { return ownerSignedIn(); }

bool DazaRaAccountPage::verified() const { return session_ && session_->verified(); }

// Without a session the answer is false, so callers can ask before anything is loaded.
bool DazaRaAccountPage::capability(const char* name) const {
  return session_ && session_->giving().capability(name);
}

// Both listeners and the step runner end up here. The descriptors are made afresh from the current
// state, so callers change members first and call this last.
void DazaRaAccountPage::changed() {
  if (lifetime_.ended()) return;
  rows_.assign(rows());
}

// ---- steps ----

void DazaRaAccountPage::run(Step step, const char* label) {
  // A request made during a running step is dropped, not queued. The buttons are disabled while
  // busy, but this test is what guarantees that two steps do not overlap and change the same
  // members.
  if (busy_) return;
  busy_ = true;
  // Clears the last step's outcome before the rows are rebuilt, so it is not shown beside the new
  // progress bar.
  message_.reset();
  changed();
  lifetime_.spawn(runStep(std::move(step)), label);
}

// The step is taken by value so that it lives in the coroutine frame. A reference would dangle
// once run() returned with the coroutine suspended.
platform::Task<void> DazaRaAccountPage::runStep(Step step) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  bool failed = false;
  try {
    platform::Task<void> running = step();
    co_await std::move(running);
  } catch (const platform::GuardLost&) {
    // A lost guard means the page is going away, so it is passed on and not turned into a failure
    // message. This handler has to stay ahead of the general one.
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  // Stands before the first write to a member, so nothing below runs for a page that has ended.
  ticket.check();
  // The failure text replaces any message the step set before it threw, and the exception's own
  // text is not shown. A step that wants a specific message sets message_ and returns normally, as
  // invoice() does for an incomplete billing address.
  if (failed) message_ = kStepFailed;
  busy_ = false;
  changed();
}

// Shows the browser as a route and resumes when that route closes. The result is empty if there is
// no browser factory, if the factory makes no page, or if the route closes without a callback.
platform::Task<std::optional<accounts::DiroBrowserOAuthCallback>> DazaRaAccountPage::browse(
    std::string address, std::optional<accounts::DiroBrowserOAuthRedirect> handoff) {
  if (!options_.openBrowser) co_return std::nullopt;
  // The page's callback needs the route, but the route can only be made from the finished page.
  // This shared holder is passed in empty and filled afterwards. It keeps a weak pointer, because
  // a strong one would form a cycle from route to page to callback and back to the route.
  auto route = std::make_shared<std::weak_ptr<ui::Route>>();
  std::unique_ptr<Gtk::Widget> page =
      options_.openBrowser(address, handoff, [route](const accounts::DiroBrowserOAuthCallback& callback) {
        // The first callback closes the browser with it.
        if (std::shared_ptr<ui::Route> shown = route->lock()) shown->close(callback);
      });
  if (!page) co_return std::nullopt;
  auto made = std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"daza-ra-browser"});
  *route = made;
  ui::RouteResult closed = ui::Navigator::of(*this).push(made);
  std::optional<accounts::DiroBrowserOAuthCallback> callback =
      co_await closed.as<accounts::DiroBrowserOAuthCallback>();
  co_return callback;
}

// Runs the whole sign-in: begin an attempt, show the browser, exchange the answer for tokens,
// validate the account, then ask for capabilities. A failure up to and including the validation
// fails the step; a failed capability check does not.
platform::Task<void> DazaRaAccountPage::connect() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<DazaRaAccountSession> session = session_;
  // The listener only holds the port the redirect names, until the step ends however it ends.
  platform::LoopbackPortReservation port = platform::LoopbackPortReservation::open();
  // One string serves the start of the attempt, the browser hand-off and the rebuilt answer below,
  // so all three name the same port and path.
  const std::string redirect = "http://127.0.0.1:" + std::to_string(port.port()) + "/callback";
  platform::Task<std::shared_ptr<BitrefillOAuthAttempt>> beginning = session->client().beginOAuth(redirect, owner_);
  std::shared_ptr<BitrefillOAuthAttempt> attempt = co_await std::move(beginning);
  ticket.check();
  std::optional<accounts::DiroBrowserOAuthCallback> callback;
  // The page may have been hidden or the account switched while the attempt was being prepared. In
  // that case no browser opens, the callback stays empty and the branch below ends the attempt.
  if (get_mapped() && ownerSignedIn()) {
    platform::Task<std::optional<accounts::DiroBrowserOAuthCallback>> browsing =
        browse(attempt->authorizationUrl, accounts::DiroBrowserOAuthRedirect(redirect, attempt->state));
    callback = co_await std::move(browsing);
    ticket.check();
  }
  // A closed browser, an answer without a code and a changed account are treated alike: the client
  // is disconnected and the step ends without a message, because giving up is not a failure.
  if (!callback || !callback->code() || !ownerSignedIn()) {
    session->client().disconnect();
    co_return;
  }
  // The code and the state arrive as separate values and are put back into one address, so they
  // are escaped again. A code "a+b" has to travel as "a%2Bb", as a bare plus can be read as a
  // blank.
  const std::string answered = redirect + "?code=" + queryEscaped(*callback->code()) +
                               "&state=" + queryEscaped(callback->state());
  platform::Task<BitrefillTokens> completing = session->client().completeOAuth(attempt, answered);
  co_await std::move(completing);
  platform::Task<void> validating = session->validate();
  co_await std::move(validating);
  // The account is already connected at this point, so trouble with the giving service is noted
  // and not thrown. Should the page have ended meanwhile, the ticket check after the handler still
  // stops the step.
  bool capabilitiesFailed = false;
  try {
    platform::Task<void> checking = session->giving().checkCapabilities();
    co_await std::move(checking);
  } catch (const std::exception&) {
    capabilitiesFailed = true;
  }
  ticket.check();
  // rows() prefers message_ to this status, so the user first sees that the account is connected.
  // The pending note appears once a later step has cleared message_.
  if (capabilitiesFailed) session->giving().setStatusMessage("Giving service setup is pending.");
  message_ = "Your personal Bitrefill account is connected.";
}

// No member of the page is touched after the await, so this step takes no ticket of its own;
// runStep() checks one before it updates the page.
platform::Task<void> DazaRaAccountPage::forget() {
  std::shared_ptr<DazaRaAccountSession> session = session_;
  platform::Task<void> forgetting = session->forget();
  co_await std::move(forgetting);
}

platform::Task<void> DazaRaAccountPage::search() {
  if (!country_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<DazaRaAccountSession> session = session_;
  OrderedJson arguments = OrderedJson::object();
  arguments["query"] = trimmed(search_.text());
  arguments["intent"] = "Find locally redeemable merchant gift cards for humanitarian giving in " + country_->name;
  arguments["country"] = country_->code;
  arguments["product_type"] = "gift_card";
  arguments["per_page"] = 30;
  platform::Task<BitrefillToolReply> asking = session->client().callTool("search-products", std::move(arguments));
  BitrefillToolReply reply = co_await std::move(asking);
  ticket.check();
  // A reply that arrives after the account has changed is dropped, and the earlier catalog stays
  // as it was.
  if (!ownerSignedIn()) co_return;
  // A reply without structured content is handed on as a null value. Afterwards catalog_ is set
  // even if it is empty, which keeps "searched, nothing found" apart from "not searched yet".
  catalog_ = dazaRaCatalog(reply.structuredContent.value_or(OrderedJson()));
  // The choice, its details and its facts belong to the old results and are cleared together. That
  // removes the details row, and invoice() refuses to run until a new product has been chosen.
  chosen_.reset();
  details_.reset();
  facts_.clear();
  if (catalog_->empty()) message_ = kNoCatalog;
  else message_.reset();
}

// The product is taken by value, as it has to outlive the await. Members are written only once the
// reply is in, so a failed request leaves the earlier choice and its details standing as a
// matching pair.
platform::Task<void> DazaRaAccountPage::choose(OrderedJson product) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<DazaRaAccountSession> session = session_;
  OrderedJson arguments = OrderedJson::object();
  arguments["product_id"] = dazaRaProductId(product);
  arguments["currency"] = "USD";
  arguments["language"] = "en";
  platform::Task<BitrefillToolReply> asking = session->client().callTool("get-product-details", std::move(arguments));
  BitrefillToolReply reply = co_await std::move(asking);
  ticket.check();
  if (!ownerSignedIn()) co_return;
  chosen_ = std::move(product);
  // The facts are read out of the reply before the next line moves it into details_; swapped, this
  // would read a moved-from object.
  facts_ = dazaRaReviewFacts(reply.structuredContent.value_or(OrderedJson()));
  details_ = std::move(reply);
}

// Asks for consent before an invoice is made. The label is selectable so that the delivery address
// and the amount can be copied.
platform::Task<bool> DazaRaAccountPage::confirmInvoice(std::string lines) {
  auto text = std::make_unique<Gtk::Label>(lines);
  text->set_line_wrap(true);
  text->set_xalign(0);
  text->set_selectable(true);
  text->get_style_context()->add_class("diro-body-medium");
  ui::setKey(*text, "bitrefill-invoice-review");
  ui::AlertDialog alert{.title = "Review gift invoice", .content = std::move(text),
                        .actions = {{.label = "Cancel", .value = false, .key = "bitrefill-invoice-cancel"},
                                    {.label = "Create invoice", .value = true, .key = "bitrefill-invoice-create",
                                     .filled = true}},
                        .scrollable = true};
  ui::RouteResult answered = ui::showAlertDialog(*this, std::move(alert), ui::DialogOptions{.key = "bitrefill-invoice"});
  std::optional<bool> yes = co_await answered.as<bool>();
  // A dialog closed without either button gives no value, which counts as Cancel.
  co_return yes.value_or(false);
}

// Checks everything locally, asks the user, and only then sends the request. Two kinds of refusal
// are used: a return leaves the page quiet or with a message set here, while a throw ends in the
// general failure text from runStep().
platform::Task<void> DazaRaAccountPage::invoice() {
  if (!country_ || !chosen_ || !details_) co_return;
  // The button already depends on the "enabled" capability. It is tested again here, together with
  // verification, because either can change after the row was built.
  if (!capability("enabled") || !verified()) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<DazaRaAccountSession> session = session_;
  const platform::Json& capabilities = *session->giving().capabilities();
  auto custodian = capabilities.find("custodianEmail");
  // A missing member, one that is not a string and an empty string all stop the step, since the
  // gift would have no delivery address.
  if (custodian == capabilities.end() || !custodian->is_string() || custodian->get<std::string>().empty()) {
    throw StateError("Custodian unavailable");
  }
  // Copied before the first await, because the capabilities belong to the session and could be
  // replaced while the dialog is open. The address reviewed is then also the one sent.
  const std::string custodianEmail = custodian->get<std::string>();
  const DazaRaBillingAddress billing{billingCountry_.text(), billingCity_.text(), billingPostalCode_.text(),
                                     billingAddress_.text()};
  if (!dazaRaBillingComplete(billing)) {
    message_ = kBillingIncomplete;
    co_return;
  }
  // The trimmed text is what gets validated, shown in the review and sent, so " 25 " is treated as
  // "25" throughout.
  const std::string packageValue = trimmed(packageValue_.text());
  if (!dazaRaPackageValueValid(packageValue)) throw ArgumentError("Choose an available denomination");

  std::string review = country_->name + "\n" + country_->organization.name + "\n" + dazaRaProductName(*chosen_) +
                       "\nPackage value: " + packageValue + " (provider denomination)\nDelivery: " + custodianEmail +
                       "\n\nCreate an unpaid card-payment invoice. You will review the final currency, total and fees "
                       "before paying on Bitrefill. Recipient acceptance remains unconfirmed.\n\nA verified fulfilled "
                       "gift earns 1,000,000 Rings. Physical rewards are not currently promised.";
  platform::Task<bool> asking = confirmInvoice(std::move(review));
  const bool yes = co_await std::move(asking);
  ticket.check();
  // The dialog can stay open for long, so the owner is checked again before anything is created.
  if (!yes || !ownerSignedIn()) co_return;

  // The id is made after consent, so a declined review uses none up. chosen_ and details_ are
  // still those that were reviewed, because busy_ keeps search() and choose() from running while
  // the dialog is open.
  DazaRaInvoiceChoice choice{.giftId = platform::uuidV4(), .countryCode = country_->code,
                             .productId = dazaRaProductId(*chosen_), .denomination = packageValue,
                             .recipientEmail = custodianEmail, .reviewedDetails = details_->text, .billing = billing};
  OrderedJson request = dazaRaInvoiceRequest(choice);
  // The token is fetched after the dialog, so the time spent reading the review does not use up
  // its lifetime.
  platform::Task<std::string> tokening = session->token();
  std::string token = co_await std::move(tokening);
  platform::Task<void> creating = session->giving().createInvoice(std::move(request), std::move(token));
  co_await std::move(creating);
  // The watch outlasts this step, so it holds the session weakly and does not keep it alive. Once
  // the session is gone, the next request for a token throws.
  std::weak_ptr<DazaRaAccountSession> weak = session;
  // Reached only if createInvoice() did not throw. The gift id is the one that went into the
  // request, and the watch asks for a token on demand instead of keeping one that may expire.
  session->giving().watchGift(choice.giftId, [weak]() -> platform::Task<std::string> {
    std::shared_ptr<DazaRaAccountSession> held = weak.lock();
    if (!held) throw StateError("Connect your account");
    return held->token();
  });
}

// The gift is a copy, because the stored list can change while the browser is open.
platform::Task<void> DazaRaAccountPage::payment(DazaRaGift gift) {
  const std::optional<std::string> link = gift.paymentLink();
  // The link comes from the gift's record, so it is tested against the configured provider host
  // before a browser is given it. A missing or refused link ends the step quietly.
  if (!link || !dazaRaPaymentLinkAllowed(*link, options_.providerWebHost)) co_return;
  if (!get_mapped() || !ownerSignedIn()) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // No redirect is passed, so this visit is not a sign-in, and what the browser returns is
  // ignored. Closing it says nothing about payment; the gift's status comes from the refresh
  // below.
  platform::Task<std::optional<accounts::DiroBrowserOAuthCallback>> browsing = browse(*link, std::nullopt);
  co_await std::move(browsing);
  ticket.check();
  if (!ownerSignedIn()) co_return;
  platform::Task<void> refreshing = refresh(gift.id());
  co_await std::move(refreshing);
}

// Used by the check button and after a payment. The id and the token are moved into the call,
// which is why both are held by value.
platform::Task<void> DazaRaAccountPage::refresh(std::string giftId) {
  std::shared_ptr<DazaRaAccountSession> session = session_;
  platform::Task<std::string> tokening = session->token();
  std::string token = co_await std::move(tokening);
  platform::Task<void> refreshing = session->giving().refreshGift(std::move(giftId), std::move(token));
  co_await std::move(refreshing);
}

// The capability is asked again here, although the button only appears in the custodian row, as it
// may have been withdrawn since.
platform::Task<void> DazaRaAccountPage::custodianInbox() {
  if (!ownerSignedIn() || !capability("isCustodian")) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<DazaRaAccountSession> session = session_;
  platform::Task<platform::Json> asking = session->giving().call()("listDazaRaCustodianGifts", platform::Json::object());
  platform::Json reply = co_await std::move(asking);
  ticket.check();
  // A malformed reply leaves the list from the last good read in place.
  if (!ownerSignedIn() || !reply.is_object()) co_return;
  auto gifts = reply.find("gifts");
  if (gifts == reply.end() || !gifts->is_array()) co_return;
  std::vector<OrderedJson> entries;
  for (const platform::Json& entry : *gifts) {
    // Entries that are not objects are skipped, since the row reads members by name. Writing out
    // and parsing again converts between the two JSON types.
    if (entry.is_object()) entries.push_back(OrderedJson::parse(entry.dump()));
  }
  // Assigned in one go after the loop, so the rows do not see a half-filled list. An empty array
  // still sets the member, replacing older entries.
  custodianGifts_ = std::move(entries);
}

// ---- rows ----

std::vector<DazaRaAccountRow> DazaRaAccountPage::rows() const {
  // A descriptor's third value is its fingerprint: the state its widget is drawn from. Whatever a
  // row reads, busy_ for a button's enabled state included, should be part of it, or a change
  // would leave the descriptor equal to the old one.
  const std::string busy = busy_ ? "busy" : "idle";
  std::vector<DazaRaAccountRow> made;
  made.push_back({Kind::intro, 0, owned() ? "owned" : "signed-out", "bitrefill-intro"});
  // Without the owner or a session the page stops at the introduction, plus the progress bar if a
  // step is running. The code below may therefore use session_ freely.
  if (!owned() || !session_) {
    if (busy_) made.push_back({Kind::busy, 0, "", "bitrefill-busy"});
    return made;
  }
  DazaRaGiving& giving = session_->giving();
  if (!giving.restored()) made.push_back({Kind::blocked, 0, "", "bitrefill-blocked"});
  if (busy_) made.push_back({Kind::busy, 0, "", "bitrefill-busy"});
  // One letter or dash per condition follows the busy word. Idle, verified, restored, connected
  // and enabled gives "idlevrte"; busy with none of them gives "busy----".
  const std::string state = busy + (verified() ? "v" : "-") + (giving.restored() ? "r" : "-") +
                            (session_->client().connected() || giving.grant() ? "t" : "-") +
                            (capability("enabled") ? "e" : "-");
  made.push_back({Kind::account, 0, state, "bitrefill-account"});
  if (verified() && country_) {
    made.push_back({Kind::catalog, 0, busy, "bitrefill-catalog"});
    if (catalog_) {
      for (std::size_t i = 0; i < catalog_->size(); ++i) {
        const std::string id = dazaRaProductId((*catalog_)[i]);
        // The index is the place in catalog_ that productRow() reads, while the key follows the
        // product id and so survives a change of order.
        made.push_back({Kind::product, static_cast<int>(i), busy + id, "bitrefill-product-" + id});
      }
    }
  }
  if (details_) {
    // Adds the product id and the number of facts to the shared state, so choosing another product
    // changes this row.
    made.push_back({Kind::details, 0, state + dazaRaProductId(chosen_.value_or(OrderedJson())) + std::to_string(facts_.size()), "bitrefill-details"});
  }
  if (capability("isCustodian")) {
    made.push_back({Kind::custodian, 0, busy, "bitrefill-custodian"});
    if (custodianGifts_) {
      for (std::size_t i = 0; i < custodianGifts_->size(); ++i) {
        // These entries are keyed by position, with the whole entry as the fingerprint, so a
        // changed status shows up under the same key.
        made.push_back({Kind::custodianGift, static_cast<int>(i), (*custodianGifts_)[i].dump(),
                        "bitrefill-custodian-gift-" + std::to_string(i)});
      }
    }
  }
  const std::vector<DazaRaGift> gifts = giving.visibleGifts();
  made.push_back({Kind::gifts, 0, gifts.empty() ? "none" : "some", "bitrefill-gifts"});
  for (std::size_t i = 0; i < gifts.size(); ++i) {
    // The written-out record makes any change to the gift visible. giftRow() asks for the visible
    // gifts again and picks by this index, so both calls must see the same order.
    made.push_back({Kind::gift, static_cast<int>(i), state + gifts[i].record().dump(), "bitrefill-gift-" + gifts[i].id()});
  }
  // The page's own message wins over the status of the giving service, and at most one of them is
  // shown.
  const std::optional<std::string>& shown = message_ ? message_ : giving.statusMessage();
  if (shown) made.push_back({Kind::message, 0, *shown, "bitrefill-message-row"});
  return made;
}

// The index is a position in rows_, and at() throws if it is out of range. The row builders rely
// on the conditions under which rows() added the row, for example that country_ is set for the
// catalog.
std::unique_ptr<Gtk::Widget> DazaRaAccountPage::buildRow(int index) {
  const DazaRaAccountRow& row = rows_.at(index);
  std::unique_ptr<Gtk::Widget> made;
  switch (row.kind) {
    case Kind::intro: {
      made = column();
      boxOf(made).pack_start(ringsLabel(owned() ? "Your giving account" : "Sign in to connect Bitrefill",
                                        "diro-title-large", "bitrefill-heading"),
                             Gtk::PACK_SHRINK);
      boxOf(made).pack_start(*Gtk::make_managed<MutedLabel>(kIntro, "diro-body-medium"), Gtk::PACK_SHRINK);
      break;
    }
    case Kind::blocked:
      made = column();
      boxOf(made).pack_start(ringsLabel(kNotRestored, "diro-body-medium", "bitrefill-blocked-text"), Gtk::PACK_SHRINK);
      break;
    case Kind::busy: {
      auto bar = std::make_unique<Gtk::ProgressBar>();
      // A pulse puts the bar into activity mode, as a step has no measurable progress.
      bar->pulse();
      ui::setKey(*bar, "bitrefill-busy");
      made = std::move(bar);
      break;
    }
    case Kind::account: made = accountRow(); break;
    case Kind::catalog: made = catalogRow(); break;
    case Kind::product: made = productRow(row.index); break;
    case Kind::details: made = detailsRow(); break;
    case Kind::custodian: made = custodianRow(); break;
    case Kind::custodianGift: made = custodianGiftRow(row.index); break;
    case Kind::gifts: made = giftsRow(); break;
    case Kind::gift: made = giftRow(row.index); break;
    case Kind::message:
      made = column();
      // The message text is carried as the row's fingerprint, so the text shown is the text that
      // was compared.
      boxOf(made).pack_start(ringsLabel(row.fingerprint, "diro-body-medium", "bitrefill-message"), Gtk::PACK_SHRINK);
      break;
  }
  // GTK 3 widgets start out hidden, so the row and its children are shown together once complete.
  made->show_all();
  return made;
}

std::unique_ptr<Gtk::Widget> DazaRaAccountPage::accountRow() {
  DazaRaGiving& giving = session_->giving();
  auto made = column();
  Gtk::Box& box = boxOf(made);
  box.pack_start(ringsLabel(verified() ? "Personal Bitrefill account connected" : "Bitrefill account not connected",
                            "diro-title-medium", "bitrefill-connection"),
                 Gtk::PACK_SHRINK);
  // Connecting waits until the local history is restored, and the same button serves for
  // reconnecting.
  Gtk::Button& connectButton = button(verified() ? "Reconnect Bitrefill" : "Connect Bitrefill", "bitrefill-connect",
                                      giving.restored() && !busy_);
  connectButton.signal_clicked().connect([this] { run([this] { return connect(); }, "Connecting Bitrefill"); });
  box.pack_start(connectButton, Gtk::PACK_SHRINK);
  // A grant or a live connection is enough here, verified or not, so a connection that failed
  // validation can still be removed. The same test gives the "t" in the state fingerprint.
  if (giving.restored() && (session_->client().connected() || giving.grant())) {
    Gtk::Button& disconnect = button("Disconnect this device", "bitrefill-disconnect", !busy_, "diro-outlined");
    disconnect.signal_clicked().connect([this] { run([this] { return forget(); }, "Disconnecting Bitrefill"); });
    box.pack_start(disconnect, Gtk::PACK_SHRINK);
  }
  if (!capability("enabled")) {
    box.pack_start(*Gtk::make_managed<MutedLabel>(kAwaitingQualification, "diro-body-medium"), Gtk::PACK_SHRINK);
  }
  return made;
}

// The typed text lives in the page's controller and not in the widget, so it survives the row
// being built again. The controller has to outlive the field, which holds for the members passed
// here.
Gtk::Widget& DazaRaAccountPage::field(platform::TextEditingController& controller, const std::string& label,
                                      const std::string& key) {
  auto* made = Gtk::make_managed<ui::TextField>(controller, ui::TextFieldOptions{.key = key, .label = label});
  made->set_sensitive(!busy_);
  return *made;
}

std::unique_ptr<Gtk::Widget> DazaRaAccountPage::catalogRow() {
  auto made = column(10);
  Gtk::Box& box = boxOf(made);
  box.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  box.pack_start(ringsLabel("Gift cards for " + country_->name, "diro-title-medium"), Gtk::PACK_SHRINK);
  box.pack_start(field(search_, "Search gift cards", "bitrefill-search"), Gtk::PACK_SHRINK);
  Gtk::Button& find = button("Find local gift cards", "bitrefill-find", !busy_);
  find.signal_clicked().connect([this] { run([this] { return search(); }, "Searching gift cards"); });
  box.pack_start(find, Gtk::PACK_SHRINK);
  return made;
}

std::unique_ptr<Gtk::Widget> DazaRaAccountPage::productRow(int index) {
  // A copy, so the click handler keeps the product the user saw even if catalog_ is replaced
  // before the click.
  const OrderedJson product = catalog_->at(static_cast<std::size_t>(index));
  const std::string id = dazaRaProductId(product);
  auto made = std::make_unique<Gtk::Button>();
  made->set_relief(Gtk::RELIEF_NONE);
  made->get_style_context()->add_class("diro-list-tile");
  made->set_sensitive(!busy_);
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  lines->pack_start(ringsLabel(dazaRaProductName(product), "diro-title-small"), Gtk::PACK_SHRINK);
  lines->pack_start(*Gtk::make_managed<MutedLabel>(id, "diro-body-small"), Gtk::PACK_SHRINK);
  made->add(*lines);
  ui::setKey(*made, "bitrefill-product-" + id);
  made->signal_clicked().connect([this, product] {
    run([this, product] { return choose(product); }, "Reading the gift card");
  });
  return made;
}

std::unique_ptr<Gtk::Widget> DazaRaAccountPage::detailsRow() {
  auto made = column(10);
  Gtk::Box& box = boxOf(made);
  box.pack_start(ringsLabel("Card information from Bitrefill", "diro-title-medium"), Gtk::PACK_SHRINK);
  // Without facts there is nothing to review, so a notice takes their place and the create button
  // below stays disabled.
  if (facts_.empty()) {
    box.pack_start(ringsLabel(kNoFacts, "diro-body-medium", "bitrefill-no-facts"), Gtk::PACK_SHRINK);
  }
  for (const std::string& fact : facts_) {
    Gtk::Label& line = ringsLabel(fact, "diro-body-medium");
    line.set_selectable(true);
    box.pack_start(line, Gtk::PACK_SHRINK);
  }
  box.pack_start(field(packageValue_, "Available package value (provider denomination)", "bitrefill-package-value"),
                 Gtk::PACK_SHRINK);
  box.pack_start(field(billingCountry_, "Your billing country code", "bitrefill-billing-country"), Gtk::PACK_SHRINK);
  box.pack_start(field(billingCity_, "Billing city", "bitrefill-billing-city"), Gtk::PACK_SHRINK);
  box.pack_start(field(billingPostalCode_, "Billing postal code", "bitrefill-billing-postal-code"), Gtk::PACK_SHRINK);
  box.pack_start(field(billingAddress_, "Billing address", "bitrefill-billing-address"), Gtk::PACK_SHRINK);
  Gtk::Button& create = button("Create gift invoice", "bitrefill-create-invoice",
                               !busy_ && capability("enabled") && !facts_.empty(), "diro-filled");
  create.signal_clicked().connect([this] { run([this] { return invoice(); }, "Creating a gift invoice"); });
  box.pack_start(create, Gtk::PACK_SHRINK);
  box.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  return made;
}

std::unique_ptr<Gtk::Widget> DazaRaAccountPage::custodianRow() {
  auto made = column(10);
  Gtk::Box& box = boxOf(made);
  box.pack_start(ringsLabel("Custodian inbox", "diro-title-medium"), Gtk::PACK_SHRINK);
  // This row is added only while the "isCustodian" capability holds, and the dereference rests on
  // that.
  const platform::Json& capabilities = *session_->giving().capabilities();
  const std::string mailbox = capabilities.contains("custodianEmail") && capabilities["custodianEmail"].is_string()
                                  ? capabilities["custodianEmail"].get<std::string>()
                                  : std::string();
  box.pack_start(*Gtk::make_managed<MutedLabel>("Current gift delivery goes to " + mailbox +
                                                    ". Confirm card suitability and forward each gift privately. "
                                                    "Organization acknowledgment is separate.",
                                                "diro-body-medium"),
                 Gtk::PACK_SHRINK);
  Gtk::Button& refreshing = button("Refresh incoming gifts", "bitrefill-custodian-refresh", !busy_);
  refreshing.signal_clicked().connect([this] { run([this] { return custodianInbox(); }, "Reading the custodian inbox"); });
  box.pack_start(refreshing, Gtk::PACK_SHRINK);
  return made;
}

std::unique_ptr<Gtk::Widget> DazaRaAccountPage::custodianGiftRow(int index) {
  const OrderedJson& gift = custodianGifts_->at(static_cast<std::size_t>(index));
  // Presence is tested before the read, so a missing member gives empty text and the remaining
  // ones are still shown.
  auto text = [&](const char* member) { return gift.contains(member) ? textOf(gift[member]) : std::string(); };
  auto made = column(2);
  Gtk::Box& box = boxOf(made);
  box.pack_start(ringsLabel(text("countryCode") + " · " + text("organizationName"), "diro-title-small"),
                 Gtk::PACK_SHRINK);
  box.pack_start(*Gtk::make_managed<MutedLabel>(text("productId") + " · " + text("denomination") + " · " + text("status"),
                                                "diro-body-small"),
                 Gtk::PACK_SHRINK);
  ui::setKey(*made, "bitrefill-custodian-gift-" + std::to_string(index));
  return made;
}

std::unique_ptr<Gtk::Widget> DazaRaAccountPage::giftsRow() {
  auto made = column();
  Gtk::Box& box = boxOf(made);
  if (capability("isCustodian")) box.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  box.pack_start(ringsLabel("My Gifts", "diro-title-medium"), Gtk::PACK_SHRINK);
  if (session_->giving().visibleGifts().empty()) {
    box.pack_start(*Gtk::make_managed<MutedLabel>("No gifts saved on this device.", "diro-body-medium"),
                   Gtk::PACK_SHRINK);
  }
  return made;
}

std::unique_ptr<Gtk::Widget> DazaRaAccountPage::giftRow(int index) {
  // The result is kept in a local because it arrives by value here; the gift is then copied again
  // so that the handlers can own one.
  const std::vector<DazaRaGift> gifts = session_->giving().visibleGifts();
  const DazaRaGift gift = gifts.at(static_cast<std::size_t>(index));
  RingsCard card = ringsCard(Gtk::ORIENTATION_VERTICAL, 6, 14);
  ui::setKey(*card.card, "bitrefill-gift-" + gift.id());
  card.content->pack_start(ringsLabel(gift.text("countryCode") + " · " + gift.text("productId"), "diro-title-small"),
                           Gtk::PACK_SHRINK);
  // A gift without a status is shown as "uncertain" and not left blank, so it does not look
  // settled.
  const std::string status = gift.status().empty() ? "uncertain" : blanks(gift.status());
  card.content->pack_start(*Gtk::make_managed<MutedLabel>(gift.text("denomination") + " · " + status, "diro-body-small"),
                           Gtk::PACK_SHRINK);
  // Credited Rings mark the gift as done: the credit line replaces both buttons.
  const bool earned = gift.ringsEarned() > 0;
  if (earned) {
    card.content->pack_start(ringsLabel("1,000,000 Rings credited · organization acknowledgment pending",
                                        "diro-body-medium"),
                             Gtk::PACK_SHRINK);
  }
  if (!earned && verified()) {
    Gtk::Button& check = button("Check gift status", "bitrefill-check-" + gift.id(), !busy_, "diro-outlined");
    check.signal_clicked().connect([this, id = gift.id()] { run([this, id] { return refresh(id); }, "Checking a gift"); });
    card.content->pack_start(check, Gtk::PACK_SHRINK);
  }
  // The button needs no more than a link. Whether the link may be opened, and by whom, is decided
  // in payment() at the time of the click.
  if (!earned && gift.paymentLink()) {
    Gtk::Button& pay = button("Review and pay with Bitrefill", "bitrefill-pay-" + gift.id(), !busy_);
    pay.signal_clicked().connect([this, gift] { run([this, gift] { return payment(gift); }, "Paying a gift"); });
    card.content->pack_start(pay, Gtk::PACK_SHRINK);
  }
  auto made = column();
  boxOf(made).pack_start(*card.card, Gtk::PACK_SHRINK);
  return made;
}

}  // namespace diro::rings::pages
