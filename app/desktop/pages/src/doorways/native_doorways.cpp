/*
 * Opens the doorways program on a menu and pushes its map, hallway, door, room, Dirav, pathway and
 * university pages as routes. A shared Program object holds the options and the prepared records,
 * and its open methods build a page and give it a callback that leads to the next one. A typical
 * path runs from menu to map, hallway, door and room, with the matrix copied along and, when the
 * path began at a Dirav record, that record too. Callbacks lock a weak pointer to the Program
 * before they use it, so they neither extend its life nor reach it after it has gone.
 */
#include "doorways_pages.h"

#include <diro/dashboard/phone_scaffold.h>
#include <diro/dashboard/spirit_route.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>

#include <algorithm>
#include <optional>

#ifndef DIRO_DOORWAYS_DEVICE_LABEL
// Used when the build does not define its own label.
#define DIRO_DOORWAYS_DEVICE_LABEL "PinePhone Beta Edition"
#endif

namespace diro::desktop {

using namespace doorways;

std::string diroDoorwaysDefaultDeviceLabel() { return DIRO_DOORWAYS_DEVICE_LABEL; }

namespace {

// The university program inside a scaffold, unframed; built for the page's own place.
class UniversityPage : public Gtk::Box {
 public:
  UniversityPage(const DiroNativeDoorways::UniversityBuilder& build, const PageActions& actions)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    ui::setKey(*this, "native-doorways-university");
    auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // The pointer is taken before the box is moved into the scaffold, so the page can fill it
    // later.
    content_ = content.get();
    dashboard::DiroPhoneScaffold::Options options;
    options.onBack = [this] { popOwnRoute(*this); };
    options.onHome = actions.onHome;
    pack_start(*Gtk::make_managed<dashboard::DiroPhoneScaffold>(options, std::move(content)), Gtk::PACK_EXPAND_WIDGET);
    show_all_children();
    // The university is built when the page is anchored in a window, not in the constructor, so
    // the builder receives a widget that already has its place. The flag is set before the call:
    // anchoring again does not build a second one, and a builder that returns null is not asked
    // again. With no builder the scaffold stays empty.
    anchoring_ = ui::onAnchored(*this, [this, build](Gtk::Window&) {
      if (built_ || !build) return;
      built_ = true;
      if (std::unique_ptr<Gtk::Widget> university = build(*this)) {
        content_->pack_start(*Gtk::manage(university.release()), Gtk::PACK_EXPAND_WIDGET);
        content_->show_all();
      }
    });
  }

 private:
  Gtk::Box* content_;
  bool built_ = false;
  platform::Subscription anchoring_;
};

}  // namespace

// What the program keeps while it is open, and the pushes that lead from page to page. Pages
// hold it weakly: a page left open in another tab after the program closed keeps working on
// its own values and changes no list.
class DiroNativeDoorways::Program : public std::enable_shared_from_this<DiroNativeDoorways::Program> {
 public:
  explicit Program(Options options) : options_(std::move(options)) {}

  // Makes a fresh matrix from the fixed device label and memory size, so the Citadel and Mansion
  // matrices differ just in the space passed here.
  DiroDoorwaysMatrix matrix(DiroDoorwaysSpace space) const {
    return DiroDoorwaysMatrix(options_.deviceLabel, options_.memoryGb, space);
  }
  const Options& options() const { return options_; }
  PageActions pageActions() const { return {.onHome = options_.onHome}; }

  // Newest first, with one entry per id. The Dirav page's callback adds to it and a room's forget
  // action removes from it.
  std::vector<DiroDoorwaysDiravRecord> records;

  void openMap(Gtk::Widget& context, DiroDoorwaysSpace space) {
    const DiroDoorwaysMatrix made = matrix(space);
    // The matrix is captured by value because this callback outlives the call. A hallway reached
    // from the map carries no record, hence the nullopt.
    auto enter = [weak = weak_from_this(), made](Gtk::Widget& from, const DiroDoorwaysCoordinate& at) {
      if (auto self = weak.lock()) self->openHallway(from, made, at, std::nullopt);
    };
    push(context, std::make_unique<MapPage>(made, pageActions(), enter),
         "/native-doorways/" + diroDoorwaysSpaceName(space) + "/map");
  }

  // The record, if there is one, is not used by the hallway page itself; it waits in the callback
  // until a door is chosen.
  void openHallway(Gtk::Widget& context, const DiroDoorwaysMatrix& matrix, const DiroDoorwaysCoordinate& at,
                   const std::optional<DiroDoorwaysDiravRecord>& record) {
    auto open = [weak = weak_from_this(), matrix, record](Gtk::Widget& from, const DiroDoorwaysDoor& door) {
      if (auto self = weak.lock()) self->openDoor(from, matrix, door, record);
    };
    push(context, std::make_unique<HallwayPage>(matrix, at, pageActions(), open),
         "/native-doorways/hallway/" + std::to_string(at.globalHallway()));
  }

  // Takes the record by value so that it can be dropped here without touching the hallway's copy.
  // Someone who arrives with a record for one room but opens the door of another gets that other
  // room with no record, and can still go back and open the right door with it.
  void openDoor(Gtk::Widget& context, const DiroDoorwaysMatrix& matrix, const DiroDoorwaysDoor& door,
                std::optional<DiroDoorwaysDiravRecord> record) {
    // A record goes on only to its own room.
    if (record && record->coordinate.roomKey() != door.coordinate.roomKey()) record.reset();
    auto enter = [weak = weak_from_this(), matrix, door, record](Gtk::Widget& from) {
      if (auto self = weak.lock()) self->openRoom(from, matrix, door, record);
    };
    push(context, std::make_unique<DoorPage>(door, pageActions(), enter),
         "/native-doorways/door/" + door.coordinate.roomKey());
  }

  void openRoom(Gtk::Widget& context, const DiroDoorwaysMatrix& matrix, const DiroDoorwaysDoor& door,
                const std::optional<DiroDoorwaysDiravRecord>& record) {
    // Stays empty when the room has no record, so there is nothing to forget.
    std::function<void(Gtk::Widget&)> forget;
    if (record) {
      // Keeps the id alone, since the position in the list may have changed by the time the user
      // forgets the record.
      forget = [weak = weak_from_this(), id = record->id](Gtk::Widget& room) {
        if (auto self = weak.lock())
          std::erase_if(self->records, [&](const DiroDoorwaysDiravRecord& kept) { return kept.id == id; });
        // Outside the lock check, so the room closes even when the program has already gone.
        popOwnRoute(room);
      };
    }
    push(context, std::make_unique<RoomPage>(matrix, door, record, options_.integration, forget, pageActions()),
         "/native-doorways/room/" + door.coordinate.roomKey());
  }

  // Dirav records are placed in the RAM matrix, so the same matrix serves both the page and the
  // hallway opened from a record.
  void openDirav(Gtk::Widget& context) {
    const DiroDoorwaysMatrix made = matrix(DiroDoorwaysSpace::ramMatrix);
    auto prepared = [weak = weak_from_this()](Gtk::Widget&, const DiroDoorwaysDiravRecord& record) {
      auto self = weak.lock();
      if (!self) return;
      // Removing before inserting keeps ids unique and moves a record prepared again to the front:
      // with b, a in the list, preparing a gives a, b.
      std::erase_if(self->records, [&](const DiroDoorwaysDiravRecord& kept) { return kept.id == record.id; });
      self->records.insert(self->records.begin(), record);
    };
    auto open = [weak = weak_from_this(), made](Gtk::Widget& from, const DiroDoorwaysDiravRecord& record) {
      if (auto self = weak.lock()) self->openHallway(from, made, record.coordinate, record);
    };
    push(context, std::make_unique<DiravPage>(made, options_.integration, records, prepared, open, pageActions()),
         "/native-doorways/triple-dirav");
  }

  void openGodSpeed(Gtk::Widget& context) {
    // Turns an action on the Program into a page callback that holds it weakly and does nothing
    // once it has gone. The Program is passed in as an argument, so the lambdas below need no
    // captures.
    auto to = [weak = weak_from_this()](std::function<void(Program&, Gtk::Widget&)> open) {
      return [weak, open](Gtk::Widget& from) {
        if (auto self = weak.lock()) open(*self, from);
      };
    };
    GodSpeedPage::Destinations destinations{
        .citadel = to([](Program& p, Gtk::Widget& from) { p.openMap(from, DiroDoorwaysSpace::ramMatrix); }),
        .mansion = to([](Program& p, Gtk::Widget& from) { p.openMap(from, DiroDoorwaysSpace::mansion); }),
        .university = to([](Program& p, Gtk::Widget& from) { p.openUniversity(from); }),
    };
    push(context, std::make_unique<GodSpeedPage>(pageActions(), std::move(destinations)),
         "/native-doorways/god-speed");
  }

  void openUniversity(Gtk::Widget& context) {
    push(context, std::make_unique<UniversityPage>(options_.universityBuilder, pageActions()),
         "/native-doorways/university");
  }

 private:
  // Finds the navigator from the widget the user acted on, so the new page opens where that widget
  // is. The route takes ownership of the page, and its result is dropped because pages report
  // through their callbacks instead.
  static void push(Gtk::Widget& context, std::unique_ptr<Gtk::Widget> page, std::string routeName) {
    ui::RouteResult ignored =
        ui::Navigator::of(context).push(dashboard::diroSpiritRoute(std::move(page), {.name = std::move(routeName)}));
    (void)ignored;
  }

  Options options_;
};

namespace {

// The program's first page: where the device stands and the five ways in.
class MenuPage : public DoorwaysPage {
 public:
  // The shared pointer is used during construction, but the member keeps it weakly. The menu has
  // its own matrix, so the device card can be drawn without the program.
  explicit MenuPage(std::shared_ptr<DiroNativeDoorways::Program> program)
      : DoorwaysPage("diro-native-doorways", "native-doorways-home-list",
                     {.onHome = program->options().onHome, .onBack = program->options().onBack}),
        program_(program),
        matrix_(program->matrix(DiroDoorwaysSpace::ramMatrix)) {
    // Title, device card and five entries. This count has to change together with kEntries.
    start(7);
  }

 private:
  using Program = DiroNativeDoorways::Program;

  std::unique_ptr<Gtk::Widget> buildSection(int index) override {
    if (index == 0) {
      return doorwaysTitle(look(), "NATIVE VUDUVAVION", "Vavezuve",
                           "The complete route structure, expressed without XR art.");
    }
    if (index == 1) {
      return flatStatusCard(look(), matrix_.deviceLabel(),
                            {std::to_string(matrix_.memoryGb()) + " GB model \u2022 4 KB rooms",
                             diroDoorwaysCompact(matrix_.ramMatrixRooms()) + " Citadel rooms",
                             diroDoorwaysCompact(matrix_.mansionReserveRooms()) + " Mansion rooms"},
                            "native-doorways-device-card");
    }
    struct Entry {
      const char* title;
      const char* subtitle;
      const char* icon;
      const char* key;
      void (*open)(Program&, Gtk::Widget&);
    };
    // Static because the click handlers below keep a reference to their entry long after this call
    // returns. The lambdas capture nothing, which lets them convert to the plain function pointers
    // in Entry.
    static const Entry kEntries[] = {
        {"Enter RAM Matrix", "Map sectors, wings, hallways, doors, and rooms.", "view-app-grid-symbolic",
         "native-doorways-open-map",
         [](Program& p, Gtk::Widget& from) { p.openMap(from, DiroDoorwaysSpace::ramMatrix); }},
        {"My Mansion", "The private reserve keeps the same address grammar.", "go-home-symbolic",
         "native-doorways-open-mansion",
         [](Program& p, Gtk::Widget& from) { p.openMap(from, DiroDoorwaysSpace::mansion); }},
        {"Quorith University", "Immediate route; it does not depend on XR Vavezuve.", "accessories-dictionary-symbolic",
         "native-doorways-open-university", [](Program& p, Gtk::Widget& from) { p.openUniversity(from); }},
        {"Triple Dirav", "Prepare or connect a file-to-room action boundary.", "dialog-password-symbolic",
         "native-doorways-open-dirav", [](Program& p, Gtk::Widget& from) { p.openDirav(from); }},
        {"God Speed", "Choose the Citadel, Mansion, or University pathway.", "mark-location-symbolic",
         "native-doorways-open-god-speed", [](Program& p, Gtk::Widget& from) { p.openGodSpeed(from); }},
    };
    // The first two sections are handled above, so index 2 is kEntries[0] and index 6 is
    // kEntries[4].
    const Entry& entry = kEntries[index - 2];
    return doorwaysMenuButton(look(), entry.title, entry.subtitle, entry.icon, entry.key, [this, &entry] {
      if (auto program = program_.lock()) entry.open(*program, *this);
    });
  }

  std::weak_ptr<Program> program_;
  DiroDoorwaysMatrix matrix_;
};

}  // namespace

// The Program must be owned by a shared_ptr before the menu can open anything, because
// weak_from_this() gives an empty pointer otherwise and the page callbacks would do nothing.
DiroNativeDoorways::DiroNativeDoorways(Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), program_(std::make_shared<Program>(std::move(options))) {
  pack_start(*Gtk::make_managed<MenuPage>(program_), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

DiroNativeDoorways::~DiroNativeDoorways() = default;

// A reference to the live list, not a snapshot: preparing or forgetting a record changes it and
// can invalidate iterators held by the caller.
const std::vector<DiroDoorwaysDiravRecord>& DiroNativeDoorways::preparedRecords() const { return program_->records; }

}  // namespace diro::desktop
