/*
 * Shows one conversation, polls it for new messages and runs the actions a member can take in it.
 * A refresh stores the loaded messages in the session and the snapshot in the page; rebuild turns
 * both into items_, which the list model reads to make rows. busy_ admits one send, merge or
 * AirDrop at a time, and polling also pauses during a drag. Coroutines that use the page after an
 * await take a lifetime ticket first, because the page may be gone when they resume. Drafts live
 * in the session under the conversation's id, so they outlast the page.
 */
#include <diro/messenger/pages/thread_page.h>

#include <diro/church/pages/wordboard.h>
#include <diro/church/wordboard_text.h>
#include <diro/correction/wendril_host.h>
#include <diro/dashboard/spirit_route.h>
#include <diro/messenger/pages/emoji_picker.h>
#include <diro/messenger/pages/prayer_share_picker.h>
#include <diro/messenger/pages/profile_pages.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/focus.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>

#include <cmath>

namespace diro::messenger {

namespace {

constexpr const char* kStillChanging = "Your draft is still changing. Try again when ready.";
constexpr const char* kBlank = "Write a message before sending this conversation.";
constexpr const char* kNotConfirmed =
    "The community service did not confirm this send. Your draft remains on this phone.";
constexpr const char* kRefreshFailed = "Unable to refresh messages. Your draft is safe.";
constexpr const char* kMergeRefused = "Bubble change was not confirmed. Refreshed shared messages.";
// This text and the next go back to the emoji picker inside an answer; they are not put in
// status_.
constexpr const char* kAnotherSend = "Another send is in progress.";
constexpr const char* kEmojiNotConfirmed = "Delivery was not confirmed. Check the chat before retrying.";
constexpr const char* kAirdropDelivered = "AirDrop delivered.";
constexpr const char* kAirdropFailed = "AirDrop could not be opened for this account.";
constexpr const char* kVadovAdded = "Added to your Vadov List.";
constexpr const char* kVadovFailed = "Vadov addition was not confirmed. Try again.";

// Searches depth first and returns the first bubble, or null. A row from buildRow holds one
// bubble, so the first is the right one.
VeshMessageBubble* findBubble(Gtk::Widget& widget) {
  if (auto* bubble = dynamic_cast<VeshMessageBubble*>(&widget)) return bubble;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (VeshMessageBubble* found = findBubble(*child)) return found;
    }
  }
  return nullptr;
}

}  // namespace

// Loading and polling start here, before the page has a window. Results that arrive early are kept
// in items_ and status_, and build shows them later.
VeshThreadPage::VeshThreadPage(VeshSession& session, DiroConversationSummary conversation, DiroSocialAdapter adapter,
                               bool prayerMode, platform::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      session_(session),
      conversation_(std::move(conversation)),
      adapter_(std::move(adapter)),
      clock_(clock),
      prayerMode_(prayerMode),
      model_(0, [this](int i) { return "vesh-thread-row-" + items_.at(static_cast<std::size_t>(i)).message.id; }) {
  auto draft = session_.messageDrafts.find(conversation_.id);
  // Restores what the destructor of an earlier page for this conversation saved.
  if (draft != session_.messageDrafts.end()) controller_.setText(draft->second);
  scaffold_ = Gtk::make_managed<VeshRoyalScaffold>("vesh-thread-page");
  layers_.add(*scaffold_);
  pack_start(layers_, Gtk::PACK_EXPAND_WIDGET);
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    // The widgets are made at the first anchoring only; built_ stops a second set.
    if (!built_) build();
  });
  lifetime_.spawn(refresh(), "Loading the conversation");
  refreshTimer_.start(clock_, kRefreshPeriod, [this](std::int64_t) { tick(); });
}

// The session must outlive the page, since the draft is written to it here. After a confirmed send
// the field is empty, so an empty draft is stored.
VeshThreadPage::~VeshThreadPage() {
  refreshTimer_.cancel();
  session_.messageDrafts[conversation_.id] = controller_.text();
}

void VeshThreadPage::build() {
  built_ = true;
  scaffold_->applyTheme(*this);
  const VeshColors c = VeshColors::of(*this);
  std::vector<Gtk::Widget*> actions;
  if (conversation_.peerUid) {
    Gtk::Button& profile = dashboard::diroIconButton("avatar-default-symbolic", "Friend's profile", "vesh-thread-peer-profile");
    profile.signal_clicked().connect([this] { lifetime_.spawn(openPeerProfile(), "Opening the friend's profile"); });
    actions.push_back(&profile);
  }
  auto* bar = &veshAppBar(*this, conversation_.title, "CONVERSATION", actions, {.onCollaborationReplaced = [this] { rebuild(); }});

  // Ownership moves to the scaffold at the end, so body_ keeps a plain pointer for packing.
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body_ = body.get();
  // addButton_ exists only when there is a peer, and rebuild relies on that when it dereferences
  // peerUid.
  if (conversation_.peerUid) {
    addButton_ = Gtk::make_managed<Gtk::Button>();
    ui::setKey(*addButton_, "vesh-thread-add-vadov");
    addButton_->set_halign(Gtk::ALIGN_START);
    addButton_->set_margin_start(16);
    addButton_->set_margin_top(8);
    addButton_->set_margin_bottom(8);
    addButton_->signal_clicked().connect(sound::DiroOsSoundControls::press(*this, [this] {
      lifetime_.spawn(addVadov(), "Adding to the Vadov List");
    }));
    body_->pack_start(*addButton_, Gtk::PACK_SHRINK);
  }
  body_->pack_start(listSlot_, Gtk::PACK_EXPAND_WIDGET);
  list_ = veshCollection({}, model_, [this](int i) { return buildRow(i); }, {16, 12, 16, 8},
                         /*keyboardDismissOnDrag=*/true, /*anchorAtEnd=*/true, /*rowSpacing=*/8);
  ui::setKey(*list_, "vesh-thread-messages");
  empty_ = &veshEmpty(*this, "mail-unread-symbolic", "A quiet beginning",
                      "No confirmed messages are loaded in this conversation.");
  ui::setKey(*empty_, "vesh-thread-empty");

  // Both the list and the empty notice are packed; rebuild shows one of them, depending on items_.
  listSlot_.pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  listSlot_.pack_start(*empty_, Gtk::PACK_SHRINK);
  // GDK delivers only the event kinds a widget's mask asks for, and the drag needs press, release
  // and motion.
  listSlot_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK);
  pointers_ = ui::listenToPointers(listSlot_, [this](const ui::PointerEvent& event) { onPointer(event); });

  composer_ = Gtk::make_managed<VeshComposer>(*this, "vesh-thread-composer", "vesh-thread-send", controller_, clock_);
  body_->pack_start(*composer_, Gtk::PACK_SHRINK);
  (void)c;
  scaffold_->setParts(bar, std::move(body));
  scaffold_->show_all();
  // Must follow show_all, which makes the list and the empty notice visible together.
  rebuild();
}

// Brings the list, the add button and the composer in line with the session and the page's flags.
// It may run before build, and then updates only the items and the model.
void VeshThreadPage::rebuild() {
  std::vector<DiroSocialMessage> messages;
  // Messages left in the session by an earlier visit are shown at once, before the first refresh
  // answers.
  if (auto found = session_.messages.find(conversation_.id); found != session_.messages.end()) messages = found->second;
  std::vector<VeshThreadItem> next = veshThreadItems(messages, snapshot_);
  // A poll that brings nothing new leaves the rows untouched.
  if (next != items_) {
    const int before = static_cast<int>(items_.size());
    // Replaced before the model is told, because the model's key function and buildRow both index
    // items_.
    items_ = std::move(next);
    const int after = static_cast<int>(items_.size());
    model_.setCount(after);
    // The rows common to both lists may have new content. Going from 5 items to 7, setCount
    // accounts for the two added and this call covers the first 5. From 0 to 7 there are none in
    // common.
    if (std::min(before, after) > 0) model_.rowsChanged(0, std::min(before, after));
  }
  if (!built_) return;
  list_->set_visible(!items_.empty());
  empty_->set_visible(items_.empty());
  if (addButton_) {
    bool onList = false;
    for (const DiroContact& contact : session_.contacts) onList = onList || contact.id == *conversation_.peerUid;
    // The progress label wins over the membership label, so a rebuild caused by a poll does not
    // hide an addition under way.
    addButton_->set_label(addingVadov_ ? "Adding…" : onList ? "On your Vadov List" : "Add to Vadov List");
    addButton_->set_image_from_icon_name(onList ? "emblem-ok-symbolic" : "contact-new-symbolic", Gtk::ICON_SIZE_BUTTON);
    addButton_->set_always_show_image(true);
    addButton_->set_sensitive(!addingVadov_ && !onList);
  }
  refreshComposer();
}

// Hands the composer and the tools scope a full new set of values. Code that changes busy_,
// status_ or prayerMode_ has to end up here, or the controls keep showing the old state.
void VeshThreadPage::refreshComposer() {
  // Before build there is no composer; status_ stays set and appears once build calls rebuild.
  if (!composer_) return;
  const bool palette = VeshColors::of(*this).palette;
  // Turns a coroutine method into a plain callback that runs it under lifetime_, with a label for
  // the task.
  auto spawn = [this](platform::Task<void> (VeshThreadPage::*step)(), const char* label) {
    return [this, step, label] { lifetime_.spawn((this->*step)(), label); };
  };
  toolsScope_.update({.send = ui::Callback<>(spawn(&VeshThreadPage::send, "Sending a message")),
                      .idle = [this] { return !busy_; },
                      .choosePrayer = ui::Callback<>(spawn(&VeshThreadPage::choosePrayer, "Choosing a prayer")),
                      .chooseAnimatedEmoji =
                          ui::Callback<>(spawn(&VeshThreadPage::chooseAnimatedEmoji, "Choosing an animated emoji")),
                      .chooseGift = !busy_ && canAirdrop()
                                        ? ui::Callback<>(spawn(&VeshThreadPage::chooseAirdrop, "Opening AirDrop"))
                                        : ui::Callback<>()});
  composer_->update({.label = "Write a message",
                     .status = status_,
                     .sending = busy_,
                     .prayerMode = prayerMode_,
                     .send = spawn(&VeshThreadPage::send, "Sending a message"),
                     .togglePrayer =
                         [this] {
                           prayerMode_ = !prayerMode_;
                           refreshComposer();
                         },
                     .choosePrayer = spawn(&VeshThreadPage::choosePrayer, "Choosing a prayer"),
                     .chooseEmoji = spawn(&VeshThreadPage::chooseAnimatedEmoji, "Choosing an animated emoji"),
                     .chooseWordboard = palette ? spawn(&VeshThreadPage::chooseWordboard, "Opening the Wordboard")
                                                : std::function<void()>(),
                     .chooseGift = canAirdrop() ? spawn(&VeshThreadPage::chooseAirdrop, "Opening AirDrop")
                                                : std::function<void()>()});
}

// Updates the composer without touching the rows. An empty optional clears the status.
void VeshThreadPage::setStatus(std::optional<std::string> status) {
  status_ = std::move(status);
  refreshComposer();
}

std::unique_ptr<Gtk::Widget> VeshThreadPage::buildRow(int index) {
  // The index must be below items_.size(); at throws for one that is not.
  const VeshThreadItem& item = items_.at(static_cast<std::size_t>(index));
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  auto* bubble = Gtk::make_managed<VeshMessageBubble>(
      *this, VeshMessageBubbleOptions{.message = item.message, .parts = item.parts, .shrink = true, .clock = &clock_});
  bubble->set_halign(item.message.mine ? Gtk::ALIGN_END : Gtk::ALIGN_START);
  bubble->set_hexpand(true);
  row->pack_start(*bubble, Gtk::PACK_EXPAND_WIDGET);
  row->show_all();
  return row;
}

bool VeshThreadPage::routeIsCurrent() const {
  ui::Route* route = ui::Route::maybeOf(*this);
  // A page that sits in no route counts as current, so it keeps polling.
  return !route || route->isCurrent();
}

// Skips a turn while another route covers the page, while an action is running, since actions do
// their own refresh, and while a drag is on, since a rebuild could change the rows the drag points
// at.
void VeshThreadPage::tick() {
  if (!routeIsCurrent() || busy_ || dragging_ || refreshing_) return;
  lifetime_.spawn(refresh(), "Refreshing the conversation");
}

// Only one load runs at a time, and a call made during it returns at once without waiting. A
// caller that needs data newer than the running load must first await refreshDone_, as
// mergeBubbles does. An ordinary failure becomes a status text and is not thrown, so callers go on
// after it.
platform::Task<void> VeshThreadPage::refresh() {
  if (refreshing_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  refreshing_ = true;
  // Shared, so a waiter keeps its own hold on the completer after refreshDone_ is reset below.
  auto done = std::make_shared<platform::Completer<void>>();
  refreshDone_ = done;
  std::optional<DiroSocialBubbleSnapshot> loaded;
  bool failed = false;
  try {
    // Thrown inside the try so that an absent loader ends as an ordinary failed refresh.
    if (!adapter_.conversationBubbles) throw diro::StateError("No conversation loader.");
    const std::string chatId = conversation_.id;
    loaded = co_await (*adapter_.conversationBubbles)(chatId);
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  // Uses only the local pointer, so waiters are released before the check, which may throw if the
  // page is gone.
  done->tryComplete();
  ticket.check();
  refreshing_ = false;
  refreshDone_.reset();
  if (loaded) {
    // Copied before the next line moves the snapshot away. rebuild needs both the messages and the
    // snapshot.
    session_.messages[conversation_.id] = loaded->messages;
    snapshot_ = std::move(loaded);
    rebuild();
  } else if (failed) {
    setStatus(kRefreshFailed);
  }
}

// Waits for the field to settle, sends the trimmed text, then refreshes so the new message is on
// screen before the field is cleared. If the send fails, the text stays in the field and in the
// session.
platform::Task<void> VeshThreadPage::send() {
  if (busy_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::vector<platform::TextEditingController*> fields{&controller_};
  const bool settled = co_await correction::DiroWendrilHost::finishWriting(*this, fields);
  ticket.check();
  if (!settled) {
    setStatus(kStillChanging);
    co_return;
  }
  // Tested again because another action may have started while the field was settling.
  if (busy_) co_return;
  // The message is trimmed but the saved draft is not: for "  hi  " the service gets "hi" and the
  // draft keeps its spaces.
  const std::string text = platform::diroTrimmedText(controller_.text());
  session_.messageDrafts[conversation_.id] = controller_.text();
  if (text.empty()) {
    setStatus(kBlank);
    co_return;
  }
  busy_ = true;
  status_.reset();
  rebuild();
  DiroSocialActionResult result;
  bool sent = false;
  try {
    if (!adapter_.sendMessage) throw diro::StateError("No message sender.");
    const DiroConversationDraft draft{conversation_.id, text, prayerMode_};
    result = co_await (*adapter_.sendMessage)(draft);
    ticket.check();
    // A failed refresh does not undo the send: it sets its own status, which the result's message
    // replaces below.
    co_await refresh();
    ticket.check();
    sent = true;
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
  }
  busy_ = false;
  if (sent) {
    session_.messageDrafts.erase(conversation_.id);
    controller_.clear();
    status_ = result.message;
  } else {
    status_ = kNotConfirmed;
  }
  rebuild();
}

// Sends the given wire text in place of the field's text and never as a prayer, so a half-written
// draft is left alone. The picker awaits the answer, which is why the outcome is returned and not
// shown in the composer.
platform::Task<DiroEmojiSendAnswer> VeshThreadPage::sendAnimatedEmoji(std::string wire) {
  if (busy_) co_return DiroEmojiSendAnswer{false, kAnotherSend};
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  busy_ = true;
  status_.reset();
  rebuild();
  try {
    if (!adapter_.sendMessage) throw diro::StateError("No message sender.");
    const DiroConversationDraft draft{conversation_.id, wire, false};
    DiroSocialActionResult result = co_await (*adapter_.sendMessage)(draft);
    // The service has accepted the message even though the page is gone, so the answer is still a
    // success, given without touching the page.
    if (!ticket.holds()) co_return DiroEmojiSendAnswer{true, result.message};
    co_await refresh();
    // Checked again, since the page can also go away during the refresh.
    if (ticket.holds()) {
      busy_ = false;
      rebuild();
    }
    co_return DiroEmojiSendAnswer{true, result.message};
  } catch (const std::exception&) {
  }
  if (ticket.holds()) {
    busy_ = false;
    rebuild();
  }
  co_return DiroEmojiSendAnswer{false, kEmojiNotConfirmed};
}

// Asks the service to join source into destination, then reloads, so the list shows what the
// service holds and not a local guess.
platform::Task<void> VeshThreadPage::mergeBubbles(std::string destination, std::string source) {
  if (busy_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // Set before waiting, so that tick cannot start another load in the meantime.
  busy_ = true;
  status_.reset();
  rebuild();
  // Without this wait the refresh below could return at once, and the list would show a load begun
  // before the change. The copied pointer stays valid when refresh resets the member.
  if (auto running = refreshDone_) {
    co_await *running;
    ticket.check();
  }
  bool failed = false;
  try {
    if (!adapter_.changeBubbles) throw diro::StateError("No bubble change.");
    const std::string chatId = conversation_.id;
    // The service call takes the source first, the reverse of this method's own parameters.
    co_await (*adapter_.changeBubbles)(chatId, source, destination);
    ticket.check();
    co_await refresh();
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  // Done outside the handler because C++ does not allow co_await inside a catch block. The status
  // is set after the refresh so that it replaces any text the refresh left.
  if (failed) {
    co_await refresh();
    ticket.check();
    status_ = kMergeRefused;
  }
  ticket.check();
  busy_ = false;
  rebuild();
}

platform::Task<void> VeshThreadPage::chooseAnimatedEmoji() {
  if (busy_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // get_toplevel returns the topmost widget even when that is no window, so the cast can give
  // null.
  if (Gtk::Window* window = dynamic_cast<Gtk::Window*>(get_toplevel())) ui::FocusManager::of(*window).unfocus();
  auto picker = std::make_unique<DiroAnimatedEmojiPicker>(
      [this, alive = ticket](std::string wire) -> platform::Task<DiroEmojiSendAnswer> {
        // The picker can call this after the page is gone, so the ticket is tested before the page
        // is used.
        if (!alive.holds()) return []() -> platform::Task<DiroEmojiSendAnswer> {
          co_return DiroEmojiSendAnswer{false, kAnotherSend};
        }();
        return sendAnimatedEmoji(std::move(wire));
      },
      clock_);
  ui::RouteResult closed = ui::Navigator::of(*this).push(dashboard::diroSpiritRoute(std::move(picker)));
  co_await closed;
  ticket.check();
  // Runs once the picker's route has closed, and gives the keyboard back to the composer.
  composer_->field().requestFocus();
}

// Puts the picked prayer into the draft and turns prayer mode on, but sends nothing. Closing the
// picker without a choice leaves the draft and the mode as they were.
platform::Task<void> VeshThreadPage::choosePrayer() {
  if (busy_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  if (Gtk::Window* window = dynamic_cast<Gtk::Window*>(get_toplevel())) ui::FocusManager::of(*window).unfocus();
  ui::RouteResult closed = ui::Navigator::of(*this).push(dashboard::diroSpiritRoute(std::make_unique<DiroPrayerSharePicker>()));
  std::optional<std::string> prayer = co_await closed.as<std::string>();
  ticket.check();
  if (!prayer) co_return;
  const std::string text = veshPlacePrayer(controller_.text(), *prayer);
  // The cursor position counts UTF-16 units, not bytes: "Amen 🙏" has 7 units but 9 bytes in UTF-8.
  const int end = platform::utf16Length(text);
  controller_.setValue({.text = text, .selection = platform::TextSelection::collapsed(end)});
  session_.messageDrafts[conversation_.id] = text;
  prayerMode_ = true;
  status_.reset();
  rebuild();
  composer_->field().requestFocus();
}

platform::Task<void> VeshThreadPage::chooseAirdrop() {
  if (busy_ || !canAirdrop() || !adapter_.openAirdrop) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  if (Gtk::Window* window = dynamic_cast<Gtk::Window*>(get_toplevel())) ui::FocusManager::of(*window).unfocus();
  busy_ = true;
  rebuild();
  bool failed = false;
  try {
    const DiroConversationSummary conversation = conversation_;
    std::optional<bool> outcome = co_await (*adapter_.openAirdrop)(*this, conversation);
    ticket.check();
    // Both an empty outcome and false mean that nothing was delivered: no refresh follows and the
    // earlier status stays.
    if (outcome.value_or(false)) {
      co_await refresh();
      ticket.check();
      status_ = kAirdropDelivered;
    }
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  ticket.check();
  if (failed) status_ = kAirdropFailed;
  busy_ = false;
  rebuild();
}

// Opens a sheet whose tiles edit the composer's own text, so there is no result to copy back when
// it closes.
platform::Task<void> VeshThreadPage::chooseWordboard() {
  if (busy_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  if (Gtk::Window* window = dynamic_cast<Gtk::Window*>(get_toplevel())) ui::FocusManager::of(*window).unfocus();
  auto holder = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Gtk::Box* box = holder.get();
  // The board takes 65 percent of the height: 520 pixels when the height is 800.
  box->set_size_request(-1, static_cast<int>(ui::MediaQuery::of(*this).height * 0.65));
  // The board is built again whenever the composer's text turns blank or not, since its send
  // button is offered only for a text to send.
  auto board = std::make_shared<std::function<void()>>();
  *board = [this, box, ticket] {
    // The old board goes later: a tile pressed on it is what changed the text.
    for (Gtk::Widget* child : box->get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
    const bool canSend = !platform::diroTrimmedText(controller_.text()).empty();
    church::DiroWordboard::Options options{
        .onPick =
            [this, ticket](const std::string& tile) {
              // The ticket comes first, so busy_ is not read from a page that is gone.
              if (!ticket.holds() || busy_) return;
              controller_.setValue(church::DiroWordboardText::insert(controller_.value(), tile));
              session_.messageDrafts[conversation_.id] = controller_.text();
            },
        .onKeyboard = [box] { ui::Navigator::of(*box).maybePop(); },
        .onSend = nullptr};
    if (canSend) {
      options.onSend = [this, box, ticket] {
        // The sheet is asked to close before the send starts, so the status is not hidden behind
        // it.
        ui::Navigator::of(*box).maybePop();
        if (ticket.holds()) lifetime_.spawn(send(), "Sending a message");
      };
    }
    auto* made = Gtk::make_managed<church::DiroWordboard>(std::move(options));
    ui::setKey(*made, "vesh-thread-wordboard");
    box->pack_start(*made, Gtk::PACK_EXPAND_WIDGET);
    box->show_all();
  };
  (*board)();
  // Remembers the last state so the board is rebuilt only when it flips: going from "" to "a"
  // rebuilds it, going from "a" to "ab" does not.
  auto blank = std::make_shared<bool>(platform::diroTrimmedText(controller_.text()).empty());
  platform::Subscription watching = controller_.listen([this, board, blank] {
    const bool now = platform::diroTrimmedText(controller_.text()).empty();
    if (now != *blank) {
      *blank = now;
      (*board)();
    }
  });
  ui::RouteResult closed = ui::showModalBottomSheet(
      *this, std::move(holder), {.key = "vesh-thread-wordboard-sheet", .isScrollControlled = true});
  co_await closed;
  // The listener writes into a box that belongs to the sheet, so it ends as soon as the sheet has
  // closed.
  watching = {};
  ticket.check();
  composer_->field().requestFocus();
}

// Uses its own flag and not busy_, so a message can be sent while the addition is pending.
platform::Task<void> VeshThreadPage::addVadov() {
  if (addingVadov_ || !conversation_.peerUid || !adapter_.addVadovByUid) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  addingVadov_ = true;
  status_.reset();
  rebuild();
  const std::string peer = *conversation_.peerUid;
  bool added = false;
  try {
    DiroContact contact = co_await (*adapter_.addVadovByUid)(peer);
    ticket.check();
    // Counts as added only if the service returns this very peer and the contact is not a local
    // one. Otherwise the contacts stay unchanged and the failure text is shown.
    if (contact.id != peer || contact.local) throw diro::StateError("Unconfirmed member");
    // Removes an older entry for the peer first, so the list holds one for each member.
    std::erase_if(session_.contacts, [&](const DiroContact& c) { return c.id == peer; });
    session_.contacts.push_back(std::move(contact));
    added = true;
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
  }
  ticket.check();
  status_ = added ? kVadovAdded : kVadovFailed;
  addingVadov_ = false;
  rebuild();
}

// Nothing on the page is used after the await, so no ticket is taken.
platform::Task<void> VeshThreadPage::openPeerProfile() {
  if (!conversation_.peerUid) co_return;
  auto page = std::make_unique<VeshPeerProfilePage>(*conversation_.peerUid, adapter_.profile);
  ui::RouteResult closed = ui::Navigator::of(*this).push(dashboard::diroSpiritRoute(std::move(page)));
  co_await closed;
}

// Drag and merge.

VeshMessageBubble* VeshThreadPage::bubbleAt(double x, double y) const {
  // Takes a point in the top-level window's coordinates and returns the bubble whose card covers
  // it, or null. The card is tested, not the row, so the blank space beside a bubble does not
  // count.
  if (!list_) return nullptr;
  Gtk::Widget* top = const_cast<VeshThreadPage*>(this)->get_toplevel();
  for (int i = 0; i < model_.count(); ++i) {
    Gtk::Widget* row = list_->builtRow(i);
    // Rows that are not built or not on screen have no usable position.
    if (!row || !row->get_mapped()) continue;
    VeshMessageBubble* bubble = findBubble(*row);
    if (!bubble) continue;
    Gtk::Widget& card = bubble->card();
    int left = 0, topY = 0;
    if (!card.translate_coordinates(*top, 0, 0, left, topY)) continue;
    // The right and bottom edges are outside: a card at 100 with a width of 50 takes x from 100 up
    // to, but not including, 150.
    if (x >= left && y >= topY && x < left + card.get_allocated_width() && y < topY + card.get_allocated_height()) {
      return bubble;
    }
  }
  return nullptr;
}

bool VeshThreadPage::draggable(const VeshMessageBubble& bubble) const {
  return bubble.message().mergeable && !busy_;
}

// press_ exists from an accepted press until release or cancel, and its started flag separates a
// mere press from a drag. With a palette the drag starts by moving; without one it starts by
// holding still.
void VeshThreadPage::onPointer(const ui::PointerEvent& event) {
  switch (event.kind) {
    case ui::PointerKind::down: {
      // A second press during the first is ignored, so the drag keeps its source.
      if (press_ || !(event.buttons & ui::kPrimaryButton)) return;
      VeshMessageBubble* bubble = bubbleAt(event.x, event.y);
      if (!bubble || !draggable(*bubble)) return;
      press_ = Press{bubble->message().id, event.x, event.y};
      int left = 0, top = 0;
      if (Gtk::Widget* window = get_toplevel(); window && bubble->card().translate_coordinates(*window, 0, 0, left, top)) {
        // Where in the card it was taken: a press at x 130 on a card at 100 gives 30, which the
        // dragged copy keeps.
        press_->grabX = event.x - left;
        press_->grabY = event.y - top;
      }
      if (!VeshColors::of(*this).palette) {
        holdTimer_ = clock_.startTimer(kPhoneHold, [this] {
          if (press_ && !press_->started) startDrag();
        });
      }
      break;
    }
    case ui::PointerKind::move: {
      if (!press_) return;
      if (!press_->started) {
        const bool palette = VeshColors::of(*this).palette;
        // A move of 3 across and 4 down is a distance of 5: enough to start a drag with a palette,
        // while without one the hold goes on.
        const double moved = std::hypot(event.x - press_->x, event.y - press_->y);
        if (palette && moved > 4) {
          startDrag();
        } else if (!palette && moved > 8) {
          // Moving before the hold ends is a scroll, not a drag.
          holdTimer_.cancel();
          press_.reset();
          return;
        }
        // startDrag refuses while an action is running, so the press can still be waiting here.
        if (!press_ || !press_->started) return;
      }
      moveDragImage(event.x, event.y);
      VeshMessageBubble* over = bubbleAt(event.x, event.y);
      // A bubble cannot be dropped on itself or on one that is not mergeable.
      const bool accepts = over && over->message().id != press_->source && over->message().mergeable && !busy_;
      if (!accepts) over = nullptr;
      // Highlights change only when the target does, and the old one is cleared first, so at most
      // one is lit.
      if (press_->over != over) {
        if (press_->over) press_->over->setHighlight(false);
        press_->over = over;
        if (over) over->setHighlight(true);
      }
      break;
    }
    case ui::PointerKind::up:
      if (press_) endDrag(true);
      break;
    case ui::PointerKind::cancel:
      if (press_) endDrag(false);
      break;
    default:
      break;
  }
}

void VeshThreadPage::startDrag() {
  // busy_ may have been set after the press, for instance during the hold.
  if (!press_ || busy_) return;
  press_->started = true;
  dragging_ = true;
  // The dragged bubble's place keeps its size and shows nothing; a copy of it, no wider than
  // the list, follows the pointer where it was taken.
  for (int i = 0; i < model_.count(); ++i) {
    if (Gtk::Widget* row = list_->builtRow(i)) {
      if (VeshMessageBubble* bubble = findBubble(*row); bubble && bubble->message().id == press_->source) {
        bubble->set_opacity(0);
      }
    }
  }
  for (const VeshThreadItem& item : items_) {
    if (item.message.id != press_->source) continue;
    auto* image = Gtk::make_managed<VeshMessageBubble>(
        *this, VeshMessageBubbleOptions{.message = item.message, .parts = item.parts, .shrink = true, .clock = &clock_});
    ui::setKey(*image, "vesh-thread-drag-image");
    image->set_halign(Gtk::ALIGN_START);
    image->set_valign(Gtk::ALIGN_START);
    image->set_size_request(-1, -1);
    // The copy is at most 310 wide: a list of 600 gives 310, a list of 280 gives 280.
    if (list_) image->card().set_size_request(std::min(310, list_->get_allocated_width()), -1);
    layers_.add_overlay(*image);
    image->show_all();
    // The copy lies under the pointer, so events must pass through it to reach the list.
    ui::letPointersThrough(*image);
    dragImage_ = image;
    // Places the copy at the press point, since after a hold there may be no move event yet.
    moveDragImage(press_->x, press_->y);
    break;
  }
}

// Turns a window point into margins inside the page. With the page at 100, the pointer at 350 and
// a grab offset of 20, the start margin is 230. Margins cannot be negative, so the copy stops at
// the left and top edges.
void VeshThreadPage::moveDragImage(double x, double y) {
  if (!dragImage_ || !press_) return;
  int left = 0, top = 0;
  Gtk::Widget* window = get_toplevel();
  if (!window || !translate_coordinates(*window, 0, 0, left, top)) return;
  dragImage_->set_margin_start(std::max(0, static_cast<int>(x - left - press_->grabX)));
  dragImage_->set_margin_top(std::max(0, static_cast<int>(y - top - press_->grabY)));
}

// press_ must be set, as it is dereferenced here; both callers test it first. Clearing it before
// the merge starts leaves the page ready for a new press.
void VeshThreadPage::endDrag(bool drop) {
  holdTimer_.cancel();
  Press ended = *press_;
  press_.reset();
  // A press that never became a drag has changed nothing on screen.
  if (!ended.started) return;
  dragging_ = false;
  if (dragImage_) {
    ui::removeAndDestroy(layers_, *dragImage_);
    dragImage_ = nullptr;
  }
  // Resets each built row and not only the source, which covers the hidden bubble and the
  // highlighted target alike.
  for (int i = 0; i < model_.count(); ++i) {
    if (Gtk::Widget* row = list_->builtRow(i)) {
      if (VeshMessageBubble* bubble = findBubble(*row)) {
        bubble->set_opacity(1);
        bubble->setHighlight(false);
      }
    }
  }
  if (drop && ended.over && !busy_) {
    // The bubble under the pointer is the destination and the dragged one the source. The id is
    // copied because the merge rebuilds the rows.
    const std::string destination = ended.over->message().id;
    lifetime_.spawn(mergeBubbles(destination, ended.source), "Merging bubbles");
  }
}

}  // namespace diro::messenger
