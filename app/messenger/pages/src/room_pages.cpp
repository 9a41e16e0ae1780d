/*
 * Builds the messenger's room pages: a list of rooms that have autoThread set, the detail page of
 * one such room, a list of private rooms with a form for local drafts, and the conversation page
 * with its composer. The pages share the VeshSession they are given, which carries rooms,
 * memberships, messages and unsent drafts from one page to the next, and they reach the outside
 * through optional operations of the DiroSocialAdapter. Widgets are made once, when a page is
 * first anchored; after that a change goes into the session or a page field, and rebuild() redraws
 * from there. Slow work runs as coroutines spawned on lifetime_, and the ticket taken at their
 * start has to be tested after a wait before the page is touched again.
 */
#include <diro/messenger/pages/room_pages.h>

#include <diro/correction/wendril_host.h>
#include <diro/messenger/pages/message_bubble.h>
#include <diro/messenger/pages/thread_page.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keyboard_inset.h>
#include <diro/ui/keys.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>

namespace diro::messenger {

namespace {

// Fixed texts for the status lines and the snack bar. On failure the pages show one of these, not
// the text of the caught exception; a confirmed membership change or post shows the message in the
// adapter's result instead.
constexpr const char* kMembershipNotConfirmed = "Room membership was not confirmed.";
constexpr const char* kNameStillChanging = "The room name is still changing. Try again when ready.";
constexpr const char* kNameFirst = "Name the private room first.";
constexpr const char* kRoomDraftCreated = "Private room draft created locally. It was not synchronized.";
constexpr const char* kRefreshFailed = "Unable to refresh room messages. Your draft is safe.";
constexpr const char* kDraftStillChanging = "Your draft is still changing. Try again when ready.";
constexpr const char* kBlankPost = "Write something for this room before posting it.";
constexpr const char* kPostNotConfirmed = "The room did not confirm this post. Your draft remains here.";
constexpr const char* kAuthorNotOpened = "Could not open this user chat. Try again.";

// The body of a room list page: the list under the page's bar.
void placeList(VeshRoyalScaffold& scaffold, Gtk::Widget& bar, std::unique_ptr<ui::ListView>& list) {
  // The caller goes on owning the list through its unique_ptr and the body only holds it as a
  // child, while the body itself is handed over to the scaffold.
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  scaffold.setParts(&bar, std::move(body));
  scaffold.show_all();
}

// A room list page's body: `head`, then `empty` (which the page shows while it has no rooms),
// then the rows of `rooms`, under the page's bar titled `title`; `rebuild` runs when the
// collaboration above the page is replaced.
std::unique_ptr<ui::ListView> placeRoomList(VeshRoyalScaffold& scaffold, const Gtk::Widget& page, const char* title,
                                            std::vector<Gtk::Widget*> head, Gtk::Widget& empty,
                                            ui::ListModel& rooms, ui::ListView::RowBuilder buildRow,
                                            std::function<void()> rebuild) {
  // GTK's show_all skips a widget marked no_show_all, so the contents have to be shown before the
  // mark is set. Without the mark, the scaffold's show_all in placeList would bring the notice up
  // even when there are rows. From here on, set_visible in the page's rebuild() decides.
  empty.show_all();
  empty.set_no_show_all(true);
  head.push_back(&empty);
  std::unique_ptr<ui::ListView> list = veshCollection(std::move(head), rooms, std::move(buildRow), {20, 18, 20, 28},
                                                      /*keyboardDismissOnDrag=*/true, false, 10);
  Gtk::Widget& bar = veshAppBar(page, title, "KAELO ONLINE", {}, {.onCollaborationReplaced = std::move(rebuild)});
  placeList(scaffold, bar, list);
  return list;
}

// The list pages put their own prefix before this id, so a room "r7" is row
// "vesh-trending-room-r7" on one page and "vesh-private-room-r7" on the other.
std::string roomKey(const DiroPublicRoom& room) { return room.id; }

}  // namespace

// The switch has no default; the last return serves a value outside the listed enumerators and
// gives the same icon as forum.
const char* veshRoomIcon(DiroPublicRoomIcon icon) {
  switch (icon) {
    case DiroPublicRoomIcon::forum:
      return "system-users-symbolic";
    case DiroPublicRoomIcon::forumRounded:
      return "network-workgroup-symbolic";
    case DiroPublicRoomIcon::lock:
      return "changes-prevent-symbolic";
  }
  return "system-users-symbolic";
}

// Falls back to the room's name when it has no topic: an empty topicName with the name "Hope"
// gives "#Hope".
std::string veshRoomTopic(const DiroPublicRoom& room) {
  return "#" + (room.topicName.empty() ? room.name : room.topicName);
}

// The colours are read from `context`, because this box has no parent yet while its constructor
// runs.
VeshRoomWelcome::VeshRoomWelcome(const Gtk::Widget& context, const DiroPublicRoom& room)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  const VeshColors c = VeshColors::of(context);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  row->set_border_width(16);
  auto* icon = Gtk::make_managed<ui::TintedIcon>(veshRoomIcon(room.icon), 24, c.action);
  icon->set_size_request(48, 48);
  auto& avatar = veshCard(*icon, c.softAccent, 24);
  avatar.set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(avatar, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  Gtk::Label& name = veshText(room.name, c.ink, 19, 600);
  ui::setKey(name, "vesh-room-welcome-name");
  words->pack_start(name, Gtk::PACK_SHRINK);
  words->pack_start(veshText(room.description, c.muted, 13), Gtk::PACK_SHRINK);
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  pack_start(veshCard(*row, c.surface, c.awake ? 10 : 22, c.border, c.awake), Gtk::PACK_SHRINK);
  ui::setKey(*this, "vesh-room-welcome");
}

// Trending rooms.

VeshTrendingRoomsPage::VeshTrendingRoomsPage(VeshSession& session, DiroSocialAdapter adapter, VeshOpen open,
                                             platform::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      session_(session),
      adapter_(std::move(adapter)),
      open_(std::move(open)),
      clock_(clock),
      rooms_([](const DiroPublicRoom& room) { return "vesh-trending-room-" + roomKey(room); }) {
  scaffold_ = Gtk::make_managed<VeshRoyalScaffold>("vesh-trending-rooms");
  pack_start(*scaffold_, Gtk::PACK_EXPAND_WIDGET);
  // build() reads theme and colours through *this, which has no window until it is anchored.
  // built_ keeps a later anchoring from making the widgets a second time.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
  });
}

VeshTrendingRoomsPage::~VeshTrendingRoomsPage() = default;

// Places an empty list first and leaves the filling to rebuild(), so the first display and later
// ones take the same path. empty_ must be set before that call, since rebuild() also switches the
// notice on or off.
void VeshTrendingRoomsPage::build() {
  built_ = true;
  scaffold_->applyTheme(*this);
  Gtk::Widget& title = veshSectionTitle(*this, "TRENDING HASHTAGS", "Active conversations",
                                        "A room is created automatically when a hashtag reaches 20 mentions in the Main "
                                        "Chat Room.");
  empty_ = &veshEmpty(*this, "weather-clear-symbolic", "No Trending Rooms Yet",
                      "Use #hashtags in the Main Chat Room to start trends. Firebase supplies confirmed mention counts "
                      "and rooms.");
  list_ = placeRoomList(*scaffold_, *this, "Trending Rooms", {&title}, *empty_, rooms_,
                        [this](int i) { return buildRow(i); }, [this] { rebuild(); });
  rebuild();
}

// Filters the session's rooms anew at each call; the page keeps no list of its own beyond the row
// model. It can run before build(), when empty_ is still null, hence the test. The model is
// assigned first because the notice depends on its new count.
void VeshTrendingRoomsPage::rebuild() {
  std::vector<DiroPublicRoom> trending;
  for (const DiroPublicRoom& room : session_.rooms) {
    if (room.autoThread) trending.push_back(room);
  }
  rooms_.assign(std::move(trending));
  if (empty_) empty_->set_visible(rooms_.count() == 0);
}

std::unique_ptr<Gtk::Widget> VeshTrendingRoomsPage::buildRow(int index) {
  // A copy, since the press handler outlives this call and rooms_ may have been reassigned by the
  // time of the press.
  const DiroPublicRoom room = rooms_.at(index);
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  row->pack_start(veshListCard(*this, {.icon = "starred-symbolic",
                                       .title = veshRoomTopic(room),
                                       .subtitle = room.description,
                                       .badge = std::to_string(room.participantCount) + " MEMBERS",
                                       .key = "vesh-trending-room-open-" + room.id,
                                       .onTap =
                                           [this, room] {
                                             // The page is not made here: open_ receives a
                                             // builder, which captures its own copy of the room.
                                             lifetime_.spawn(
                                                 open_([this, room] {
                                                   return std::make_unique<VeshTrendingRoomDetailPage>(session_, room,
                                                                                                       adapter_, clock_);
                                                 }),
                                                 "Opening a trending room");
                                           }}),
                   Gtk::PACK_SHRINK);
  row->show_all();
  return row;
}

// Trending room detail.

VeshTrendingRoomDetailPage::VeshTrendingRoomDetailPage(VeshSession& session, DiroPublicRoom room,
                                                       DiroSocialAdapter adapter, platform::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      session_(session),
      room_(std::move(room)),
      adapter_(std::move(adapter)),
      clock_(clock) {
  scaffold_ = Gtk::make_managed<VeshRoyalScaffold>("vesh-trending-room-detail-" + room_.id);
  pack_start(*scaffold_, Gtk::PACK_EXPAND_WIDGET);
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
  });
}

VeshTrendingRoomDetailPage::~VeshTrendingRoomDetailPage() = default;

// Asked of the session each time rather than kept in the page, so a change made elsewhere in the
// session shows at the next rebuild().
bool VeshTrendingRoomDetailPage::joined() const { return session_.joinedRoomIds.contains(room_.id); }

void VeshTrendingRoomDetailPage::build() {
  built_ = true;
  scaffold_->applyTheme(*this);
  const std::string topic = veshRoomTopic(room_);
  Gtk::Widget& title = veshSectionTitle(*this, "TRENDING", topic,
                                        std::to_string(room_.participantCount) + " members. " + room_.description);
  join_ = &veshButton(*this, {.label = "JOIN ROOM", .icon = "list-add-symbolic", .key = "vesh-trending-toggle-join",
                              .height = 56});
  join_->set_margin_top(18);
  join_->signal_clicked().connect(sound::DiroOsSoundControls::press(*join_, [this] {
    lifetime_.spawn(toggleJoin(), "Changing the room membership");
  }));
  // The slot stays in the list for good and only its content changes, so a status can come and go
  // without the list being laid out again by hand.
  statusSlot_.set_margin_top(12);
  Gtk::Button& open = veshButton(*this, {.label = "OPEN CONVERSATION", .icon = "system-users-symbolic",
                                         .key = "vesh-trending-open-conversation", .style = VeshButtonStyle::outlined,
                                         .height = 56});
  open.set_margin_top(12);
  open.signal_clicked().connect([this] { lifetime_.spawn(openConversation(), "Opening the room"); });
  list_ = veshCollection({&title, join_, &statusSlot_, &open}, noRows_, [](int) { return nullptr; }, {20, 18, 20, 28},
                         /*keyboardDismissOnDrag=*/true);
  placeList(*scaffold_, veshAppBar(*this, topic, "TRENDING ROOM", {}, {.onCollaborationReplaced = [this] { rebuild(); }}), list_);
  rebuild();
}

// Updates the only parts that change after build(): the join button and the status slot. join_ is
// null until build() has run, so an earlier call has to return. The slot is emptied first,
// otherwise status lines would pile up.
void VeshTrendingRoomDetailPage::rebuild() {
  if (!built_) return;
  const bool in = joined();
  veshSetLabel(*join_, in ? "LEAVE ROOM" : "JOIN ROOM", in ? "system-log-out-symbolic" : "list-add-symbolic");
  ui::removeAndDestroyChildren(statusSlot_);
  if (status_) statusSlot_.pack_start(veshStatus(*this, *status_), Gtk::PACK_SHRINK);
  statusSlot_.show_all();
}

// Asks the adapter for the opposite of the present membership and changes the session only after
// the adapter has answered without an error. On failure the session, and with it the button's
// label, stays as it was and the status tells why.
platform::Task<void> VeshTrendingRoomDetailPage::toggleJoin() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // Fixed before the wait, so that the request and the later session change agree even if
  // joinedRoomIds changes meanwhile. A room not yet joined gives true: its id is inserted on
  // success and the button turns to "LEAVE ROOM".
  const bool join = !joined();
  try {
    // An adapter without this operation takes the same path as a failed call: the throw lands in
    // the handler below.
    if (!adapter_.setMembership) throw StateError("No room membership.");
    const auto setMembership = *adapter_.setMembership;
    const std::string roomId = room_.id;
    platform::Task<DiroSocialActionResult> changing = setMembership(roomId, join);
    DiroSocialActionResult result = co_await changing;
    if (!ticket.holds()) co_return;
    if (join) {
      session_.joinedRoomIds.insert(room_.id);
    } else {
      session_.joinedRoomIds.erase(room_.id);
    }
    status_ = result.message;
  } catch (const std::exception&) {
    // The ticket is tested on the failure path too, because status_ and rebuild() belong to a page
    // that may have gone during the wait.
    if (!ticket.holds()) co_return;
    status_ = kMembershipNotConfirmed;
  }
  rebuild();
}

// Shows the conversation page and waits until it is done. The rebuild afterwards picks up what may
// have changed in the session while this page was covered.
platform::Task<void> VeshTrendingRoomDetailPage::openConversation() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::unique_ptr<Gtk::Widget> room = std::make_unique<VeshRoomPage>(session_, room_, adapter_, clock_);
  platform::Task<void> shown = veshPush(*this, std::move(room));
  co_await shown;
  ticket.check();
  rebuild();
}

// Private rooms.

VeshPrivateRoomsPage::VeshPrivateRoomsPage(VeshSession& session, DiroSocialAdapter adapter, VeshOpen open,
                                           platform::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      session_(session),
      adapter_(std::move(adapter)),
      open_(std::move(open)),
      clock_(clock),
      rooms_([](const DiroPublicRoom& room) { return "vesh-private-room-" + roomKey(room); }) {
  scaffold_ = Gtk::make_managed<VeshRoyalScaffold>("vesh-private-rooms");
  pack_start(*scaffold_, Gtk::PACK_EXPAND_WIDGET);
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
  });
}

VeshPrivateRoomsPage::~VeshPrivateRoomsPage() = default;

void VeshPrivateRoomsPage::build() {
  built_ = true;
  scaffold_->applyTheme(*this);
  ui::EditableText& field = veshTextField(*this, name_, {.key = "vesh-private-room-name", .label = "Private room name",
                                                         .hint = "Name a discussion room", .assist = true});
  // The keyboard never covers the field nor the button below it.
  ui::keepRoomAboveKeyboard(field, 260);
  Gtk::Button& create = veshButton(*this, {.label = "CREATE ROOM DRAFT", .icon = "list-add-symbolic",
                                           .key = "vesh-private-room-create", .height = 56});
  create.set_margin_top(12);
  create.signal_clicked().connect(sound::DiroOsSoundControls::press(create, [this] {
    lifetime_.spawn(createLocalRoom(), "Preparing a private room");
  }));
  statusSlot_.set_margin_top(12);
  empty_ = &veshEmpty(*this, "system-users-symbolic", "No private rooms loaded",
                      "Create a local room draft. Firebase will provide verified membership and synchronization later.");
  list_ = placeRoomList(*scaffold_, *this, "My Private Rooms", {&field, &create, &statusSlot_}, *empty_, rooms_,
                        [this](int i) { return buildRow(i); }, [this] { rebuild(); });
  rebuild();
}

// Selects by isPrivate, whether or not a room is a local draft. The row model is filled even
// before build(); the widgets below it exist only afterwards, hence the return in between.
void VeshPrivateRoomsPage::rebuild() {
  std::vector<DiroPublicRoom> rooms;
  for (const DiroPublicRoom& room : session_.rooms) {
    if (room.isPrivate) rooms.push_back(room);
  }
  rooms_.assign(std::move(rooms));
  if (!built_) return;
  empty_->set_visible(rooms_.count() == 0);
  ui::removeAndDestroyChildren(statusSlot_);
  if (status_) statusSlot_.pack_start(veshStatus(*this, *status_), Gtk::PACK_SHRINK);
  statusSlot_.show_all();
}

std::unique_ptr<Gtk::Widget> VeshPrivateRoomsPage::buildRow(int index) {
  const DiroPublicRoom room = rooms_.at(index);
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The lock is used whatever room.icon says, and the badge stays empty unless the room is a local
  // draft.
  row->pack_start(veshListCard(*this, {.icon = veshRoomIcon(DiroPublicRoomIcon::lock),
                                       .title = room.name,
                                       .subtitle = room.description,
                                       .badge = room.localDraft ? "LOCAL DRAFT" : "",
                                       .key = "vesh-private-room-open-" + room.id,
                                       .onTap =
                                           [this, room] {
                                             lifetime_.spawn(open_([this, room] {
                                                               return std::make_unique<VeshRoomPage>(session_, room,
                                                                                                     adapter_, clock_);
                                                             }),
                                                             "Opening a private room");
                                           }}),
                   Gtk::PACK_SHRINK);
  row->show_all();
  return row;
}

// Adds a room to the session alone; the adapter is not called. The name is read only after
// finishWriting has reported the field as settled, because text read earlier could still change
// under the user's hands.
platform::Task<void> VeshPrivateRoomsPage::createLocalRoom() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::vector<platform::TextEditingController*> fields{&name_};
  platform::Task<bool> settling = correction::DiroWendrilHost::finishWriting(*this, fields);
  const bool settled = co_await settling;
  ticket.check();
  if (!settled) {
    status_ = kNameStillChanging;
    rebuild();
    co_return;
  }
  // Trimming comes before the test, so a name of blanks only counts as none: "  Hope " is stored
  // as "Hope", while "   " ends in the request for a name.
  const std::string name = platform::diroTrimmedText(name_.text());
  if (name.empty()) {
    status_ = kNameFirst;
    rebuild();
    co_return;
  }
  DiroPublicRoom room;
  room.id = session_.nextId("private-room");
  room.name = name;
  room.description = "Private room prepared on this phone.";
  room.icon = DiroPublicRoomIcon::lock;
  // rebuild() lists a room only if this flag is set; localDraft then gives its row the "LOCAL
  // DRAFT" badge.
  room.isPrivate = true;
  room.localDraft = true;
  session_.rooms.push_back(std::move(room));
  // Cleared only once the room is in the session, so the early returns above leave the typed name
  // in the field.
  name_.clear();
  status_ = kRoomDraftCreated;
  rebuild();
}

// The room page.

VeshRoomPage::VeshRoomPage(VeshSession& session, DiroPublicRoom room, DiroSocialAdapter adapter,
                           platform::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      session_(session),
      room_(std::move(room)),
      adapter_(std::move(adapter)),
      clock_(clock),
      rows_([](const VeshRoomRow& row) { return "vesh-room-row-" + row.message.id; }) {
  // Brings back the text that the destructor of an earlier page for the same room id stored.
  // find() is used so that looking does not create an entry.
  if (auto draft = session_.roomDrafts.find(room_.id); draft != session_.roomDrafts.end()) {
    controller_.setText(draft->second);
  }
  scaffold_ = Gtk::make_managed<VeshRoyalScaffold>("vesh-room-page-" + room_.id);
  pack_start(*scaffold_, Gtk::PACK_EXPAND_WIDGET);
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
  });
  // Loading starts without waiting for the page to be anchored; rebuild() copes with a result that
  // comes before build().
  lifetime_.spawn(refresh(), "Loading the room");
  timer_.start(clock_, kRefreshPeriod, [this](std::int64_t) { tick(); });
}

VeshRoomPage::~VeshRoomPage() {
  // The timer's callback holds `this`, so it is stopped before anything else is taken down. The
  // text is then stored as typed, untrimmed, for the next page of this room.
  timer_.cancel();
  session_.roomDrafts[room_.id] = controller_.text();
}

// Unlike the list pages, this one packs the composer under the list, outside the scrolled rows, so
// it keeps its place while messages scroll. That is why the body is put together here and not
// through placeRoomList.
void VeshRoomPage::build() {
  built_ = true;
  scaffold_->applyTheme(*this);
  auto* welcome = Gtk::make_managed<VeshRoomWelcome>(*this, room_);
  empty_ = &veshEmpty(*this, "system-users-symbolic", "The room is ready",
                      "No confirmed room messages are loaded in this session.");
  // Same order as in placeRoomList: contents shown first, then the mark that keeps
  // scaffold_->show_all() from revealing the notice over loaded messages.
  empty_->show_all();
  empty_->set_no_show_all(true);
  list_ = veshCollection({welcome, empty_}, rows_, [this](int i) { return buildRow(i); }, {16, 12, 16, 12},
                         /*keyboardDismissOnDrag=*/true, false, 8);
  ui::setKey(*list_, "vesh-room-messages");
  composer_ = Gtk::make_managed<VeshComposer>(*this, "vesh-room-composer-" + room_.id, "vesh-room-send-" + room_.id,
                                              controller_, clock_);
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  body->pack_start(*composer_, Gtk::PACK_SHRINK);
  scaffold_->setParts(&veshAppBar(*this, room_.name, "PUBLIC ROOM", {}, {.onCollaborationReplaced = [this] { rebuild(); }}), std::move(body));
  scaffold_->show_all();
  rebuild();
}

// Turns the session's messages for this room into rows, flagging those whose author is being
// opened. A room without an entry gives no rows. Before build() only the model is filled, since
// empty_ and the composer do not exist yet.
void VeshRoomPage::rebuild() {
  std::vector<VeshRoomRow> rows;
  if (auto found = session_.messages.find(room_.id); found != session_.messages.end()) {
    for (const DiroSocialMessage& message : found->second) {
      const std::string sender = platform::diroTrimmedText(message.senderId.value_or(""));
      // The first test matters: with nobody being opened, openingAuthor_ is empty and would equal
      // the sender of a message that has none. Both sides are trimmed, so " u7 " matches "u7".
      rows.push_back({message, !openingAuthor_.empty() && sender == openingAuthor_});
    }
  }
  rows_.assign(std::move(rows));
  if (!built_) return;
  empty_->set_visible(rows_.count() == 0);
  refreshComposer();
}

// Hands status_ and sending_ to the composer, which is where this page shows its status line. A
// change to either field becomes visible only through rebuild(), which ends here.
void VeshRoomPage::refreshComposer() {
  if (!composer_) return;
  composer_->update({.label = "Write for this room",
                     .status = status_,
                     .sending = sending_,
                     .prayerMode = false,
                     .send = [this] { lifetime_.spawn(send(), "Posting to the room"); }});
}

std::unique_ptr<Gtk::Widget> VeshRoomPage::buildRow(int index) {
  const VeshRoomRow& row = rows_.at(index);
  const DiroSocialMessage message = row.message;
  // The author action is left empty for the user's own messages and for those without a sender id;
  // openAuthor repeats the same tests before it acts.
  const std::string sender = platform::diroTrimmedText(message.senderId.value_or(""));
  std::function<void()> author;
  if (!message.mine && !sender.empty()) {
    author = [this, message] { lifetime_.spawn(openAuthor(message), "Opening the author's conversation"); };
  }
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  auto* bubble = Gtk::make_managed<VeshMessageBubble>(
      *this, VeshMessageBubbleOptions{.message = message, .authorAction = std::move(author), .opening = row.opening,
                                      .shrink = false, .clock = &clock_});
  box->pack_start(*bubble, Gtk::PACK_EXPAND_WIDGET);
  box->show_all();
  return box;
}

// A page outside any route counts as current, so it goes on refreshing.
bool VeshRoomPage::routeIsCurrent() const {
  ui::Route* route = ui::Route::maybeOf(*this);
  return !route || route->isCurrent();
}

// Skips the periodic read while another page covers this one, and while a post is under way, since
// send() does a refresh of its own.
void VeshRoomPage::tick() {
  if (!routeIsCurrent() || sending_) return;
  lifetime_.spawn(refresh(), "Refreshing the room");
}

// Reads the room's messages and replaces the session's entry as a whole. Errors of the read end in
// the status line and do not reach the caller, so send() can await this without a failed read
// counting as a failed post.
platform::Task<void> VeshRoomPage::refresh() {
  // One read at a time: a call made while another is waiting returns at once, without loading
  // anything itself.
  if (refreshing_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  refreshing_ = true;
  // Empty means the read failed, which is different from a successful read of no messages. The
  // first keeps the messages already held and sets the status; the second replaces them with none
  // and brings up the notice.
  std::optional<std::vector<DiroSocialMessage>> loaded;
  try {
    if (!adapter_.roomMessages) throw StateError("No room messages.");
    const auto roomMessages = *adapter_.roomMessages;
    const std::string roomId = room_.id;
    platform::Task<std::vector<DiroSocialMessage>> reading = roomMessages(roomId);
    loaded = co_await reading;
  } catch (const std::exception&) {
  }
  // Tested before refreshing_ is reset, because that flag is a field of a page that may no longer
  // exist.
  if (!ticket.holds()) co_return;
  refreshing_ = false;
  if (loaded) {
    session_.messages[room_.id] = std::move(*loaded);
  } else {
    status_ = kRefreshFailed;
  }
  rebuild();
}

// Waits for the text to settle, posts it, reloads the messages and only then clears the composer.
// If the text is unsettled or blank, or the post fails, what was written stays in the composer.
platform::Task<void> VeshRoomPage::send() {
  if (sending_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::vector<platform::TextEditingController*> fields{&controller_};
  platform::Task<bool> settling = correction::DiroWendrilHost::finishWriting(*this, fields);
  const bool settled = co_await settling;
  ticket.check();
  if (!settled) {
    status_ = kDraftStillChanging;
    rebuild();
    co_return;
  }
  const std::string text = platform::diroTrimmedText(controller_.text());
  // Asked again because sending_ is set only further down: two quick presses can both pass the
  // first test and wait for the text to settle. The first to go on sets the flag, and the second
  // stops here instead of posting twice.
  if (sending_) co_return;
  // The draft is stored before the post is tried, as typed; only the posted text is trimmed.
  session_.roomDrafts[room_.id] = controller_.text();
  if (text.empty()) {
    status_ = kBlankPost;
    rebuild();
    co_return;
  }
  sending_ = true;
  status_.reset();
  rebuild();
  DiroSocialActionResult result;
  try {
    if (!adapter_.postToRoom) throw StateError("No room posting.");
    const auto postToRoom = *adapter_.postToRoom;
    const DiroRoomDraft draft{room_.id, text};
    platform::Task<DiroSocialActionResult> posting = postToRoom(draft);
    result = co_await posting;
  } catch (const std::exception&) {
    if (!ticket.holds()) co_return;
    sending_ = false;
    status_ = kPostNotConfirmed;
    rebuild();
    co_return;
  }
  // Outside the try block, so a page that has gone is not taken for a post that failed.
  ticket.check();
  // sending_ is still true during this reload, so further presses and timer ticks are turned away
  // until the composer has been cleared. A failed reload sets a status, which result.message then
  // replaces.
  platform::Task<void> refreshed = refresh();
  co_await refreshed;
  ticket.check();
  session_.roomDrafts.erase(room_.id);
  controller_.clear();
  sending_ = false;
  status_ = result.message;
  rebuild();
}

// Opens the private conversation with a message's author, using one the session already has or
// asking the adapter to begin one. The message is taken by value because the rebuild() below
// replaces the rows, and with them possibly the handler that held it.
platform::Task<void> VeshRoomPage::openAuthor(DiroSocialMessage message) {
  const std::string uid = platform::diroTrimmedText(message.senderId.value_or(""));
  if (message.mine || uid.empty() || !openingAuthor_.empty()) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // Serves both as the lock against a second opening and as the mark that rebuild() puts on this
  // author's rows. It stays set until the conversation page is done.
  openingAuthor_ = uid;
  rebuild();
  bool failed = false;
  try {
    std::optional<DiroConversationSummary> summary;
    for (const DiroConversationSummary& conversation : session_.conversations) {
      if (conversation.peerUid == uid) {
        summary = conversation;
        break;
      }
    }
    if (!summary) {
      if (!adapter_.beginConversationByUid) throw StateError("No conversation by uid.");
      const auto begin = *adapter_.beginConversationByUid;
      platform::Task<DiroConversationSummary> begun = begin(uid);
      summary = co_await begun;
    }
    ticket.check();
    // Applies to a found conversation as well as a begun one, and comes before the session is
    // changed, so a summary for someone else or without an id is never stored.
    if (summary->peerUid != uid || summary->id.empty()) throw StateError("Unverified user chat");
    // Removing any entry with the same id and inserting at the front moves the conversation to the
    // top without a duplicate: a, b, c with b opened becomes b, a, c. summary is a copy, not a
    // reference into this vector, so erasing does not disturb it.
    std::erase_if(session_.conversations,
                  [&](const DiroConversationSummary& conversation) { return conversation.id == summary->id; });
    session_.conversations.insert(session_.conversations.begin(), *summary);
    std::unique_ptr<Gtk::Widget> thread = std::make_unique<VeshThreadPage>(session_, *summary, adapter_, false, clock_);
    platform::Task<void> shown = veshPush(*this, std::move(thread));
    co_await shown;
  } catch (const platform::GuardLost&) {
    // A lost ticket must pass on as it is; the general handler below would turn it into a failed
    // opening.
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  if (!ticket.holds()) co_return;
  if (failed) ui::showSnackBar(*this, {.message = kAuthorNotOpened, .key = "vesh-room-author-failed"});
  // Cleared after success and failure alike, otherwise no author could be opened from this page
  // again.
  openingAuthor_.clear();
  rebuild();
}

}  // namespace diro::messenger
