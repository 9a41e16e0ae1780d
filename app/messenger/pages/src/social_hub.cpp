/*
 * Shows the messenger hub: a header over a stack of sections, with cards that switch section or
 * push a page. DiroLiteSocialHub puts a VeshRemoteGate in front and gives it a builder for
 * HubBody, which does the actual work. In HubBody, a change of section, a page being popped or
 * sessionChanged() all lead to rebuild(), which makes the wanted section if needed, refreshes
 * those already made and asks for a new header. Pages opened from here share the hub's session and
 * adapter, and those that open further pages receive open_, so that these too are pushed by the
 * hub.
 */
#include <diro/messenger/pages/social_hub.h>

#include <diro/cloud/pages/vesh_world.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/messenger/pages/contacts_page.h>
#include <diro/messenger/pages/conversations.h>
#include <diro/messenger/pages/mail_center.h>
#include <diro/messenger/pages/prayer_page.h>
#include <diro/messenger/pages/profile_pages.h>
#include <diro/messenger/pages/remote_gate.h>
#include <diro/messenger/pages/room_pages.h>
#include <diro/messenger/pages/vesh_kit.h>
#include <diro/messenger/pages/vesh_navigation.h>
#include <diro/platform/errors.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/stack.h>

#include <array>
#include <map>

namespace diro::messenger {

namespace {

constexpr ui::Argb kConnectedGreen = 0xFF8ACDA5;

// The return after the switch serves a value outside the listed enumerators, with the same title
// as home.
const char* sectionTitle(DiroSocialSection section) {
  switch (section) {
    case DiroSocialSection::home:
      return "Kaelo Online";
    case DiroSocialSection::conversations:
      return "Conversations";
    case DiroSocialSection::rooms:
      return "Kaelo Online Rooms";
    case DiroSocialSection::mail:
      return "Mail Center";
    case DiroSocialSection::more:
      return "More";
  }
  return "Kaelo Online";
}

// One card of a section's list: what it says and what a press does.
struct HubCard {
  // Names the row in the list; the card inside it adds "-card", so "vesh-home-world" holds
  // "vesh-home-world-card".
  std::string key;
  // Empty for a closing note: buildRow then shows only the title, and the other texts and the
  // press are ignored.
  std::string icon;
  std::string title;
  std::string subtitle;
  std::string badge;
  std::function<void()> press;
};

// A section made of fixed cards (home, rooms, more): its head, then one row per card, read
// afresh at each rebuild so counts follow the session.
class CardSection : public Gtk::Box {
 public:
  using Cards = std::function<std::vector<HubCard>()>;
  // `cards` is called right here, for the first count, so whatever it reads must be ready before a
  // CardSection is made. The initializers rely on the order of the fields: cardsOf_, then cards_,
  // then rows_, whose key function reads cards_.
  CardSection(std::vector<Gtk::Widget*> head, Cards cards, std::string storageKey)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        cardsOf_(std::move(cards)),
        cards_(cardsOf_()),
        rows_(static_cast<int>(cards_.size()), [this](int i) { return cards_.at(static_cast<std::size_t>(i)).key; }) {
    list_ = veshCollection(std::move(head), rows_, [this](int i) { return buildRow(i); }, {20, 18, 20, 28},
                           /*keyboardDismissOnDrag=*/true, false, 10, std::move(storageKey));
    pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  }

  // cards_ is replaced before the count is announced, because the key function and buildRow both
  // look up cards_ with at(), which throws for an index past the end.
  void rebuild() {
    std::vector<HubCard> next = cardsOf_();
    cards_ = std::move(next);
    rows_.setCount(static_cast<int>(cards_.size()));
    // Needed besides setCount, since texts can change while the count does not: home keeps its
    // four cards when the chats go from 0 to 3, and only this call has their rows made afresh.
    rows_.rowsChanged(0, rows_.count());
  }

 private:
  std::unique_ptr<Gtk::Widget> buildRow(int index) {
    const HubCard& card = cards_.at(static_cast<std::size_t>(index));
    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    if (card.icon.empty()) {
      // The note that closes a section.
      row->pack_start(veshStatus(*this, card.title), Gtk::PACK_SHRINK);
    } else {
      row->pack_start(veshListCard(*this, {.icon = card.icon,
                                           .title = card.title,
                                           .subtitle = card.subtitle,
                                           .badge = card.badge,
                                           .key = card.key + "-card",
                                           .onTap = card.press}),
                      Gtk::PACK_SHRINK);
    }
    row->show_all();
    return row;
  }

  Cards cardsOf_;
  std::vector<HubCard> cards_;
  ui::CountListModel rows_;
  std::unique_ptr<ui::ListView> list_;
};

// The header: back (or its place), the program and section names, the connection dot.
class Header : public Gtk::Box {
 public:
  Header() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) { ui::setKey(*this, "vesh-header"); }

  // Makes the whole header row anew at each call. onBack is used only when showBack is set;
  // otherwise an empty box takes the button's place.
  void update(DiroSocialSection section, bool connected, bool showBack, std::function<void()> onBack) {
    // The old row goes later: a press on its back control may be what asked for the new one.
    for (Gtk::Widget* child : get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
    const VeshColors c = VeshColors::of(*this);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_margin_start(8);
    row->set_margin_end(16);
    row->set_margin_top(6);
    row->set_margin_bottom(6);
    if (showBack) {
      Gtk::Button& back = veshIconButton(*this, "go-previous-symbolic", "Back", "vesh-back");
      back.signal_clicked().connect(sound::DiroOsSoundControls::press(back, std::move(onBack)));
      auto* corner = Gtk::make_managed<dashboard::DiroCornerControl>(back);
      corner->set_valign(Gtk::ALIGN_CENTER);
      row->pack_start(*corner, Gtk::PACK_SHRINK);
    } else {
      auto* place = Gtk::make_managed<Gtk::Box>();
      // Holds the place of the back control, so the names beside it have a fixed start when there
      // is nothing to go back to.
      place->set_size_request(52, 52);
      ui::setKey(*place, "vesh-back-place");
      row->pack_start(*place, Gtk::PACK_SHRINK);
    }
    auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    words->set_valign(Gtk::ALIGN_CENTER);
    Gtk::Label& small = veshText("KAELO ONLINE", veshReadable(c.accent, c.background, c.ink, kVeshSmallTextRatio), 10, 600);
    small.set_line_wrap(false);
    words->pack_start(small, Gtk::PACK_SHRINK);
    Gtk::Label& title = veshText(sectionTitle(section), c.ink, 19, 800);
    title.set_line_wrap(false);
    title.set_ellipsize(Pango::ELLIPSIZE_END);
    ui::setKey(title, "vesh-header-title");
    words->pack_start(title, Gtk::PACK_SHRINK);
    row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
    // A 9 by 9 square with a corner radius of 4.5, half its side, is drawn as a circle.
    auto* dot = Gtk::make_managed<ui::DecoratedBox>(
        ui::BoxDecoration{.color = connected ? kConnectedGreen : c.muted, .borderRadius = 4.5});
    dot->set_size_request(9, 9);
    dot->set_valign(Gtk::ALIGN_CENTER);
    ui::setKey(*dot, "vesh-connection-dot");
    // The dot tells its state by colour alone, so the same state is given to assistive technology
    // as a name.
    if (auto accessible = dot->get_accessible()) {
      accessible->set_name(connected ? "Kaelo Online account connected" : "Kaelo Online account not connected");
    }
    row->pack_start(*dot, Gtk::PACK_SHRINK);
    pack_start(*row, Gtk::PACK_SHRINK);
    auto* border = Gtk::make_managed<ui::ColoredBox>(c.border);
    border->set_size_request(-1, 1);
    pack_start(*border, Gtk::PACK_SHRINK);
    show_all();
  }
};

// The hub once the session is filled.
class HubBody : public Gtk::Box, public VeshSessionView {
 public:
  // The session and the clock are references obtained through dizododav_, which is declared before
  // them and therefore set first. The parameter has been moved from by then, so the initializers
  // read the field.
  HubBody(DiroSocialSection section, std::shared_ptr<DiroSocialDizododav> dizododav)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        dizododav_(std::move(dizododav)),
        session_(dizododav_->session()),
        adapter_(dizododav_->adapter()),
        clock_(dizododav_->clock()),
        section_(section) {
    scaffold_ = Gtk::make_managed<VeshRoyalScaffold>("vesh-social-hub");
    pack_start(*scaffold_, Gtk::PACK_EXPAND_WIDGET);
    // Set before build(), because sections receive a copy of it when they are made.
    open_ = openOperation();
    // Building waits until the hub is in a window, and built_ keeps it to one time.
    anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
      if (!built_) build();
    });
  }

  DiroSocialSection section() const { return section_; }
  // Refreshes the sections already made, not only the visible one. Before build() it does nothing;
  // the rebuild() at the end of build() reads the session then.
  void sessionChanged() override { rebuild(); }

 private:
  void build() {
    built_ = true;
    scaffold_->applyTheme(*this);
    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column->pack_start(header_, Gtk::PACK_SHRINK);
    // Sections change at once, without an animation.
    stack_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
    column->pack_start(stack_, Gtk::PACK_EXPAND_WIDGET);
    scaffold_->setParts(nullptr, std::move(column));
    scaffold_->show_all();
    rebuild();
  }

  // An open operation that keeps to this hub: once it is gone, opening fails.
  VeshOpen openOperation() {
    // The callback gets the hub back as `anchor` instead of capturing `this`. The cast by
    // reference throws if the anchor is not a HubBody.
    return veshOpenFrom(*this, [](Gtk::Widget& anchor, VeshPageBuilder build) {
      return dynamic_cast<HubBody&>(anchor).open(std::move(build));
    });
  }

  // `_open`: shows the page and, once it is popped, what it changed.
  platform::Task<void> open(VeshPageBuilder build) {
    // Taken before the push: the page may stay open for long, and the hub can go away in that
    // time. The check after the wait keeps rebuild() from running on a hub that is gone.
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    platform::Task<void> shown = veshPush(*this, build());
    co_await shown;
    ticket.check();
    rebuild();
  }

  // Two steps out: from another section the first press leads to home, and only a press on home
  // tries to pop the hub's route.
  void back() {
    if (section_ == DiroSocialSection::home) {
      (void)ui::Navigator::of(*this).maybePop();
      return;
    }
    setSection(DiroSocialSection::home);
  }

  void setSection(DiroSocialSection section) {
    section_ = section;
    rebuild();
  }

  // Looks up through the ancestors, so the answer depends on where the hub has been placed.
  bool insidePhoneScaffold() const {
    return ui::findAncestor(*this, [](Gtk::Widget& w) { return dynamic_cast<dashboard::DiroPhoneScaffold*>(&w) != nullptr; }) !=
           nullptr;
  }

  void rebuild() {
    if (!built_) return;
    // The header holds the back button that may have asked for this.
    headerSoon_.ask();
    // Comes before the loop because it may create the section and add it to sections_; the loop
    // then refreshes the new one along with the rest.
    Gtk::Widget& shown = sectionWidget(section_);
    // Hidden sections are refreshed too, so switching back to one shows current counts. A section
    // takes part as a CardSection or as a VeshSessionView, whichever cast succeeds.
    for (auto& [section, widget] : sections_) {
      if (auto* cards = dynamic_cast<CardSection*>(widget)) cards->rebuild();
      if (auto* view = dynamic_cast<VeshSessionView*>(widget)) view->sessionChanged();
    }
    // GTK wants the child to be in the stack and visible itself before it can be chosen;
    // sectionWidget sees to both.
    stack_.set_visible_child(shown);
  }

  // The back control is left out in one case only: the home section inside a phone scaffold.
  // Outside such a scaffold, home has it as well, since back() then pops the route.
  void rebuildHeader() {
    const bool showBack = !insidePhoneScaffold() || section_ != DiroSocialSection::home;
    header_.update(section_, true, showBack, [this] { back(); });
  }

  // Makes a section on its first use and returns the same widget from then on, so a section keeps
  // its state while others are shown. A new section value needs a case here, because `made` is
  // used below without a null test.
  Gtk::Widget& sectionWidget(DiroSocialSection section) {
    if (auto found = sections_.find(section); found != sections_.end()) return *found->second;
    Gtk::Widget* made = nullptr;
    switch (section) {
      case DiroSocialSection::home:
        made = Gtk::make_managed<CardSection>(std::vector<Gtk::Widget*>{&homeLine()}, [this] { return homeCards(); },
                                              "vesh-home-list");
        break;
      case DiroSocialSection::conversations:
        made = Gtk::make_managed<VeshConversations>(session_, adapter_, open_, clock_);
        break;
      case DiroSocialSection::rooms:
        made = Gtk::make_managed<CardSection>(
            std::vector<Gtk::Widget*>{&veshSectionTitle(*this, "CHAT FEATURES", "Kaelo Online Rooms",
                                                        "The original room pathways in flat navigator form.")},
            [this] { return roomCards(); }, "vesh-rooms-list");
        break;
      case DiroSocialSection::mail:
        made = Gtk::make_managed<VeshMailCenter>(session_, adapter_, open_);
        break;
      case DiroSocialSection::more:
        made = Gtk::make_managed<CardSection>(
            std::vector<Gtk::Widget*>{&veshSectionTitle(*this, "KAELO ONLINE", "Chat Features",
                                                        "Select an original Kaelo Online pathway.")},
            [this] { return moreCards(); }, "vesh-more-list");
        break;
    }
    ui::setKey(*made, std::string("vesh-section-") + std::string(name(section)));
    // The map holds plain pointers; the widgets are managed and belong to the stack once added, so
    // a section must not be taken out of stack_ while its entry remains.
    sections_[section] = made;
    stack_.add(*made);
    made->show_all();
    return *made;
  }

  Gtk::Widget& homeLine() {
    const VeshColors c = VeshColors::of(*this);
    Gtk::Label& line = veshText("VESH is connected across your devices.", c.muted, 13);
    line.set_margin_bottom(6);
    return line;
  }

  // Pushes a page through `_open`, without waiting here.
  std::function<void()> opens(VeshPageBuilder build) {
    // `build` is copied into the call, not moved, so the same card can be pressed again. spawn
    // starts the work on the hub's lifetime_, and the press returns without waiting for the page
    // to close.
    return [this, build = std::move(build)] { lifetime_.spawn(open_(build), "Opening a messenger page"); };
  }
  std::function<void()> switchesTo(DiroSocialSection section) {
    return [this, section] { setSection(section); };
  }
  // The builders here capture `this` and run only when a page is opened, so they use the session
  // and adapter as they are at that time.
  VeshPageBuilder worldRoom() {
    return [this] { return std::make_unique<VeshRoomPage>(session_, DiroPublicRoom::world(), adapter_, clock_); };
  }
  VeshPageBuilder contacts() {
    return [this] { return std::make_unique<VeshContactsPage>(session_, adapter_, clock_); };
  }
  VeshPageBuilder privateRooms() {
    return [this] { return std::make_unique<VeshPrivateRoomsPage>(session_, adapter_, open_, clock_); };
  }

  // Called again at each rebuild, so the counts are those of the session at that moment: 3
  // conversations give "3 recent conversations", while 0 gives the sentence for an empty list.
  std::vector<HubCard> homeCards() {
    const std::size_t chats = session_.conversations.size();
    const std::size_t people = session_.contacts.size();
    return {
        {"vesh-home-world", "network-workgroup-symbolic", "VESH World", "Chat with the whole Kaelo Online community", "",
         opens(worldRoom())},
        {"vesh-home-trending-rooms", "starred-symbolic", "Trending Rooms",
         "The same active rooms available on every VESH device", "", switchesTo(DiroSocialSection::rooms)},
        {"vesh-home-recent-chats", "chat-message-new-symbolic", "Recent Chats",
         chats ? std::to_string(chats) + " recent conversations" : "Your latest conversations will appear here", "",
         switchesTo(DiroSocialSection::conversations)},
        {"vesh-home-vadov-list", "system-users-symbolic", "Vadov List",
         people ? std::to_string(people) + " VESH connections" : "Your VESH connections will appear here", "",
         opens(contacts())},
    };
  }

  // Counts rooms by the same flags that the two list pages filter on, so a badge agrees with the
  // rows behind it. Two rooms with autoThread and one with isPrivate give "2 ACTIVE" and "1
  // ROOMS".
  std::vector<HubCard> roomCards() {
    int trending = 0;
    int drafts = 0;
    for (const DiroPublicRoom& room : session_.rooms) {
      trending += room.autoThread ? 1 : 0;
      drafts += room.isPrivate ? 1 : 0;
    }
    return {
        {"vesh-room-orvonix-world", "mark-location-symbolic", "Orvonix World", "Enter the living global fellowship", "",
         opens([] { return std::make_unique<cloud::pages::DiroNativeVeshWorld>(std::vector<cloud::pages::DiroWorldCluster>{}); })},
        {"vesh-room-trending-rooms", "starred-symbolic", "Trending Rooms", "Auto-created when a hashtag reaches 20 mentions",
         std::to_string(trending) + " ACTIVE",
         opens([this] { return std::make_unique<VeshTrendingRoomsPage>(session_, adapter_, open_, clock_); })},
        {"vesh-room-main-chat-room", "network-workgroup-symbolic", "Main Chat Room", "Community chat with Prayer Mode", "",
         opens(worldRoom())},
        {"vesh-room-private-rooms", "changes-prevent-symbolic", "My Private Rooms",
         "View and create private discussion rooms", std::to_string(drafts) + " ROOMS", opens(privateRooms())},
    };
  }

  // The two room cards here lead to the rooms section, where the cards that open those pages are.
  // The last entry has no icon, which makes it the closing note, and so its press can stay empty.
  std::vector<HubCard> moreCards() {
    return {
        {"vesh-more-profile", "avatar-default-symbolic", "Profile", "Name, handle, location, and a short introduction", "",
         opens([this] { return std::make_unique<VeshProfilePage>(session_, adapter_); })},
        {"vesh-more-prayer", "emblem-favorite-symbolic", "Prayer Share", "Write privately or prepare a community prayer", "",
         opens([this] { return std::make_unique<VeshPrayerPage>(session_, adapter_); })},
        {"vesh-more-contacts", "system-users-symbolic", "Vadov List", "Your trusted friends and connections", "",
         opens(contacts())},
        {"vesh-more-main-chat-room", "network-workgroup-symbolic", "Main Chat Room", "Community chat with Prayer Mode", "",
         switchesTo(DiroSocialSection::rooms)},
        {"vesh-more-private-rooms", "changes-prevent-symbolic", "My Private Rooms",
         "View and create private discussion rooms", "", switchesTo(DiroSocialSection::rooms)},
        {"vesh-more-note", "", adapter_.backendName + " is connected through the application adapter.", "", "", {}},
    };
  }

  // First of the fields, because the references and the adapter copy below are read through it
  // while the hub is constructed.
  std::shared_ptr<DiroSocialDizododav> dizododav_;
  VeshSession& session_;
  DiroSocialAdapter adapter_;
  platform::Clock& clock_;
  DiroSocialSection section_;
  VeshOpen open_;
  VeshRoyalScaffold* scaffold_ = nullptr;
  Header header_;
  Gtk::Stack stack_;
  std::map<DiroSocialSection, Gtk::Widget*> sections_;
  bool built_ = false;
  // Puts off rebuildHeader() until after the current event handling, so that a press on the back
  // button does not replace the header from inside its own handler.
  ui::RebuildSoon headerSoon_{[this] { rebuildHeader(); }};
  platform::Subscription anchoring_;
  // Declared last and therefore destroyed first, while the fields that its spawned work uses still
  // exist.
  platform::Lifetime lifetime_;
};

}  // namespace

// The gate is given the session, the adapter's load operation and a builder for the hub's body.
// The builder captures its own shared pointer and the section, not `this`.
DiroLiteSocialHub::DiroLiteSocialHub(DiroSocialSection initialSection, std::shared_ptr<DiroSocialDizododav> dizododav)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), dizododav_(std::move(dizododav)), initialSection_(initialSection) {
  ui::setKey(*this, "vesh-hub");
  std::shared_ptr<DiroSocialDizododav> navigator = dizododav_;
  gate_ = std::make_unique<VeshRemoteGate>(
      navigator->session(), navigator->adapter().load,
      [navigator, initialSection]() -> std::unique_ptr<Gtk::Widget> {
        return std::make_unique<HubBody>(initialSection, navigator);
      },
      navigator->clock());
  pack_start(*gate_, Gtk::PACK_EXPAND_WIDGET);
}

DiroLiteSocialHub::~DiroLiteSocialHub() = default;

// Asks the body once the gate has one. Until then page() gives no HubBody, the cast yields null
// and the section the hub was created with is the answer.
DiroSocialSection DiroLiteSocialHub::section() const {
  if (auto* body = dynamic_cast<HubBody*>(gate_->page())) return body->section();
  return initialSection_;
}

// A plain frame around one DiroLiteSocialHub, which it holds as a field and fills itself with; the
// pointer is passed on to the hub and not kept here.
DiroLiteKaeloOnline::DiroLiteKaeloOnline(DiroSocialInitialData initialData, DiroSocialSection initialSection,
                                         std::shared_ptr<DiroSocialDizododav> dizododav)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      initialData_(std::move(initialData)),
      hub_(initialSection, std::move(dizododav)) {
  pack_start(hub_, Gtk::PACK_EXPAND_WIDGET);
}

}  // namespace diro::messenger
