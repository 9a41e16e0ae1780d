/*
 * Shows a mission from choice to reward on four pages held in one Gtk::Stack. The session owns the
 * state: when it reports a change, show() rebuilds the rows of the current screen from it and
 * brings that page forward. Taps on the rows call back into the session, so the page code itself
 * decides no transitions. Rows are described by a key, a build function and, where their display
 * varies, a content string. The map widgets are the exception: a living map is also updated
 * directly through a pointer kept by the page.
 */
#include <diro/boost/pages/native_missionary.h>
#include <diro/ui/widget_tree.h>

#include <diro/boost/pages/native_controls.h>
#include <diro/boost/pages/native_route_tile.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/maps/pages/missionaries_map.h>
#include <diro/ui/keys.h>
#include <diro/ui/page_storage.h>
#include <diro/ui/text_field.h>

#include <gtkmm/expander.h>

namespace diro::boost {
namespace {

using Screen = DiroMissionaryScreen;

constexpr const char* kFlagIcon = "emoji-flags-symbolic";
constexpr const char* kSearchIcon = "edit-find-symbolic";
constexpr const char* kCheckIcon = "object-select-symbolic";
constexpr const char* kPinIcon = "mark-location-symbolic";
constexpr const char* kEditLocationIcon = "document-edit-symbolic";
constexpr const char* kPlayIcon = "media-playback-start-symbolic";
constexpr const char* kVerifiedIcon = "emblem-ok-symbolic";
constexpr const char* kMyLocationIcon = "find-location-symbolic";
constexpr const char* kCancelIcon = "window-close-symbolic";
constexpr const char* kSaveIcon = "document-save-symbolic";

constexpr const char* kMissionsNotice = "Choose a mission, visit its destination, and confirm completion to collect Rings.";
constexpr const char* kDraftNotice =
    "A local place draft is useful for planning, but it is not a GPS result and cannot verify arrival.";
constexpr const char* kZipNotice = "Your ZIP finds destinations. GPS only checks your arrival for Rings.";

// Holds bare pointers, which suits the string literals below. The heading also becomes part of the
// row key, so headings must differ from one another.
struct InfoCard {
  const char* heading;
  const char* body;
};
constexpr InfoCard kInfoCards[] = {
    {"A LIVING WORLD", "Walk the streets, visit real places, pray, encourage, give, and leave each place brighter."},
    {"REAL PLACES",
     "Connected places come from the GPS and places boundaries. Local drafts never claim to be nearby results."},
    {"THE REWARD", "Rings are recorded only after connected arrival and reward adapters both succeed."},
    {"THE FUTURE",
     "Team missions, city missions, global campaigns, journals, reports, and living maps remain part of the program "
     "path."},
};

// Tests that both coordinates are present, not what they are, so a latitude of 0 still counts. A
// place with just one of the two is treated as having none.
bool hasCoordinates(const std::optional<DiroNativeMissionPlace>& place) {
  return place && place->latitude && place->longitude;
}

// Centred on the last GPS fix when there is one (the user's marker there), else on the place;
// the pin on the place when it has coordinates (a draft has none).
std::optional<maps::MissionariesMap::Parameters> mapParameters(const DiroMissionarySession& session) {
  const std::optional<DiroNativeGpsFix>& fix = session.lastFix();
  const std::optional<DiroNativeMissionPlace>& place = session.selectedPlace();
  // With neither a fix nor a placed destination there is nothing to centre on, and the callers get
  // no map. This return also guards the dereferences below: past it, a missing fix means that the
  // place has both coordinates.
  if (!fix && !hasCoordinates(place)) return std::nullopt;
  maps::MissionariesMap::Parameters parameters;
  parameters.latitude = fix ? fix->latitude : *place->latitude;
  parameters.longitude = fix ? fix->longitude : *place->longitude;
  // Tested apart from the centre: a draft with a GPS fix gives a map around the user without a
  // pin, while a connected place without a fix gives a map centred on its own pin.
  if (hasCoordinates(place)) {
    parameters.destinationLatitude = place->latitude;
    parameters.destinationLongitude = place->longitude;
  }
  parameters.userLabel = "Your GPS location";
  parameters.showUser = fix.has_value();
  parameters.fill = false;
  parameters.controlsTop = 8;
  return parameters;
}

// Sets the key on the page itself; the options' listKey is a separate key.
std::unique_ptr<NativePage> screenPage(const char* key, NativePageOptions options) {
  auto page = std::make_unique<NativePage>(std::move(options));
  ui::setKey(*page, key);
  return page;
}

}  // namespace

// A map in a row of the list; while it lives the page knows it, to give it new parameters.
class DiroNativeMissionary::MapRow : public Gtk::Box {
 public:
  // The reference names a pointer member of the page, either placesMap_ or activeMap_, and the row
  // writes to it both here and in its destructor. That member must therefore outlive the row.
  MapRow(maps::MissionariesMap::Parameters parameters, maps::DiroMapTileLoader* tiles, maps::MissionariesMap*& shown)
      : shown_(shown) {
    auto* map = Gtk::make_managed<maps::MissionariesMap>(std::move(parameters), tiles);
    ui::setKey(*map, "native-missionary-map");
    pack_start(*map, Gtk::PACK_EXPAND_WIDGET);
    map_ = map;
    shown_ = map;
    show_all();
  }
  ~MapRow() override {
    // A replacement row may have been built before this one goes, and shown_ then already names
    // the newer map. Clearing it without the test would make the page lose a living map. The
    // pointers are only compared here, not followed.
    if (shown_ == map_) shown_ = nullptr;
  }

 private:
  maps::MissionariesMap*& shown_;
  maps::MissionariesMap* map_ = nullptr;
};

// session_ is built from options_, so options_ has to be declared before it in the class. The
// onLeave handler calls onBack without testing it, so the caller must supply that callback.
DiroNativeMissionary::DiroNativeMissionary(DiroNativeMissionaryOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      session_({.adapters = options_.adapters,
                .clock = options_.clock,
                .onChanged = [this] { show(); },
                .onLeave = [this] { options_.onBack(); }}) {
  auto screens = std::make_unique<Gtk::Stack>();
  // The raw pointer is kept because ownership of the stack moves into the scaffold further down,
  // while show() still needs to switch its pages.
  screens_ = screens.get();
  screens_->set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  auto missions = screenPage("diro-native-missionary",
                             {.title = "Missionaries",
                              .subtitle = "Choose a mission before discovering a real place.",
                              .listKey = "native-missionary-missions-list"});
  auto places = screenPage("native-missionary-places", {.title = "Choose Place", .listKey = "native-missionary-places-list"});
  auto active = screenPage("native-missionary-active", {.title = "Active Mission", .listKey = "native-missionary-active-list"});
  auto info = screenPage("native-missionary-info-page",
                         {.title = "MISSIONARIES", .subtitle = "Faith in motion", .listKey = "native-missionary-info-list"});
  // These pointers are taken before release() empties the unique_ptrs. From then on the stack owns
  // the pages, and the pointers stay usable for as long as it holds them.
  missions_ = missions.get();
  places_ = places.get();
  active_ = active.get();
  info_ = info.get();
  // These names must match the ones passed to set_visible_child() in show().
  screens_->add(*Gtk::manage(missions.release()), "missions");
  screens_->add(*Gtk::manage(places.release()), "places");
  screens_->add(*Gtk::manage(active.release()), "active");
  screens_->add(*Gtk::manage(info.release()), "info");

  dashboard::DiroPhoneScaffold::Options scaffold;
  // Back goes to the session first, not to the caller: the session knows the current screen and
  // leaves the page through onLeave. Home has no such step and goes straight to the caller's
  // callback.
  scaffold.onBack = [this] { session_.back(); };
  scaffold.onHome = options_.onHome;
  scaffold.homeLabel = "Diro Home";
  scaffold.homeSemanticLabel = "Return to Diro Home";
  pack_start(*Gtk::make_managed<dashboard::DiroPhoneScaffold>(scaffold, std::move(screens)), Gtk::PACK_EXPAND_WIDGET);
  // A Gtk::Stack can only bring forward a child that is itself visible, so the pages are shown
  // before the session can ask for one of them.
  show_all_children();
  show();
  // Comes last because a change reported by the session runs show(), which uses the stack and the
  // page pointers set above.
  session_.start();
}

DiroNativeMissionary::~DiroNativeMissionary() {
  // Deleted from C++, the page takes its widgets apart before the session they show.
  if (gobj()) {
    // Members are destroyed before the Gtk::Box base. Left to the base, the children would go
    // after session_ and the map pointers, and ~MapRow() would write through a dead reference. A
    // null gobj() means that the GTK object is already gone.
    ui::removeAndDestroyChildren(*this);
  }
}

// Only the current screen is rebuilt; the other pages keep their last rows until their turn comes.
// The rows are set before the page is brought forward, so it does not appear with the old ones.
void DiroNativeMissionary::show() {
  switch (session_.screen()) {
    case Screen::missions:
      showMissions();
      screens_->set_visible_child("missions");
      break;
    case Screen::places:
      showPlaces();
      screens_->set_visible_child("places");
      break;
    case Screen::active:
      showActive();
      screens_->set_visible_child("active");
      break;
    case Screen::info:
      showInfo();
      screens_->set_visible_child("info");
      break;
  }
}

// Shared by the places and active pages, each passing its own pointer member. The build function
// captures that member by reference, so never pass a local variable as shown.
void DiroNativeMissionary::addMap(std::vector<NativeRow>& rows, maps::MissionariesMap*& shown) {
  const std::optional<maps::MissionariesMap::Parameters> parameters = mapParameters(session_);
  if (!parameters) return;
  // A living map gets the new parameters in place, for instance after a new GPS fix, and only if
  // they differ. The row has no content string to mark such a change, so this call is what carries
  // it.
  if (shown && shown->parameters() != *parameters) shown->setParameters(*parameters);
  rows.push_back({.key = "native-missionary-map-row", .build = [this, &shown](const NativeLook&) {
                    // The parameters are worked out again at build time, so the map starts from
                    // the session's fix and place of that moment. There must still be one of them
                    // to centre on.
                    return std::make_unique<MapRow>(*mapParameters(session_), options_.tiles, shown);
                  }});
}

// No status means no row. The text is read once for content and again when the row is built, where
// value_or covers a status cleared in between. All four screens call this last, which puts the
// message at the end of the list.
void DiroNativeMissionary::addStatus(std::vector<NativeRow>& rows) {
  if (!session_.status()) return;
  rows.push_back({.key = "native-missionary-status", .content = *session_.status(), .build = [this](const NativeLook& look) {
                    return nativeOutput(look, "native-missionary-status", session_.status().value_or(""));
                  }});
}

void DiroNativeMissionary::showMissions() {
  std::vector<NativeRow> rows;
  rows.push_back({.key = "native-missionary-info", .build = [this](const NativeLook& look) {
                    return nativeOutlinedButton(look, {.key = "native-missionary-info",
                                                       .label = "INFO \u2022 HOME ZIP CODE",
                                                       .icon = kNativeInfoIcon,
                                                       .action = [this] { session_.openInfo(); }});
                  }});
  rows.push_back({.key = "native-missionary-notice", .build = [](const NativeLook& look) {
                    return nativeNotice(look, kMissionsNotice, "native-missionary-notice");
                  }});
  // The build and tap functions hold a reference to the template, not a copy, so the collection
  // behind diroNativeMissionTemplates() must outlive the rows. The id makes the key: an id of
  // "park" would give "native-missionary-mission-park".
  for (const DiroNativeMissionTemplate& mission : diroNativeMissionTemplates()) {
    const std::string key = "native-missionary-mission-" + mission.id;
    rows.push_back({.key = key, .build = [this, &mission, key](const NativeLook& look) {
                      return std::make_unique<NativeRouteTile>(
                          look, NativeRouteTileOptions{.key = key,
                                                       .title = mission.title,
                                                       .subtitle = diroMissionTileSubtitle(mission),
                                                       .icon = kFlagIcon,
                                                       .onTap = [this, &mission] { session_.selectMission(mission); }});
                    }});
  }
  addStatus(rows);
  missions_->setRows(std::move(rows));
}

void DiroNativeMissionary::showPlaces() {
  // Copied, because the instructions row keeps it in its build function. Without a selected
  // mission an empty template stands in, and the subtitle is then just the bullet between two
  // spaces.
  const DiroNativeMissionTemplate mission = session_.selectedMission().value_or(DiroNativeMissionTemplate{});
  places_->subtitleLabel().set_text(mission.title + " \u2022 " + mission.placeType);
  const bool busy = session_.busy();
  std::vector<NativeRow> rows;
  rows.push_back({.key = "native-missionary-info", .build = [this](const NativeLook& look) {
                    return nativeOutlinedButton(look, {.key = "native-missionary-info",
                                                       .label = "INFO \u2022 HOME ZIP CODE",
                                                       .icon = kNativeInfoIcon,
                                                       .action = [this] { session_.openInfo(); }});
                  }});
  addMap(rows, placesMap_);
  rows.push_back({.key = "native-missionary-instructions", .content = mission.instructions,
                  .build = [mission](const NativeLook& look) {
                    return nativeOutput(look, "native-missionary-instructions", mission.instructions);
                  }});
  // While a search runs, the content, the label and the action change together. The empty function
  // leaves the button nothing to run, so a second tap cannot start another search from here.
  rows.push_back({.key = "native-missionary-find-places", .content = busy ? "busy" : "",
                  .build = [this, busy](const NativeLook& look) {
                    return nativeButton(look, {.key = "native-missionary-find-places",
                                               .label = busy ? "FINDING PLACES\u2026" : "FIND NEARBY PLACES",
                                               .icon = kSearchIcon,
                                               .action = busy ? std::function<void()>() : [this] { session_.findPlaces(); }});
                  }});
  if (!session_.places().empty()) {
    rows.push_back({.key = "native-missionary-nearby-title", .build = [](const NativeLook& look) {
                      return nativeSectionTitle(look, "NEARBY PLACES");
                    }});
    const std::optional<DiroNativeMissionPlace>& selected = session_.selectedPlace();
    for (const DiroNativeMissionPlace& place : session_.places()) {
      // Places are matched by id, so a selection made from an earlier copy is still recognised.
      // Moving the choice from one place to another changes the content of those two rows and
      // leaves the rest alike.
      const bool chosen = selected && selected->id == place.id;
      const std::string key = "native-missionary-connected-place-" + place.id;
      rows.push_back({.key = key,
                      .content = place.name + "\n" + diroMissionPlaceSubtitle(place) + (chosen ? "\nchosen" : ""),
                      .build = [this, place, chosen, key](const NativeLook& look) {
                        return std::make_unique<NativeRouteTile>(
                            look, NativeRouteTileOptions{.key = key,
                                                         .title = place.name,
                                                         .subtitle = diroMissionPlaceSubtitle(place),
                                                         .icon = chosen ? kCheckIcon : kPinIcon,
                                                         .onTap = [this, place] { session_.choosePlace(place); }});
                      }});
    }
  }
  // The two text fields work on the session's own field objects, so what is typed lives outside
  // this widget and useLocalPlace() needs no arguments. The inner widgets go through
  // Gtk::manage(), which leaves them owned by the expander and its column.
  rows.push_back({.key = "native-missionary-local-place", .build = [this](const NativeLook& look) {
                    auto draft = std::make_unique<Gtk::Expander>();
                    ui::setKey(*draft, "native-missionary-local-place");
                    draft->get_style_context()->add_class("diro-expansion-tile");
                    draft->set_label_widget(*Gtk::manage(
                        nativeLabel(look, "Plan a place manually", {.size = 15, .weight = 700, .colour = look.ink}).release()));
                    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
                    column->set_margin_top(8);
                    column->pack_start(*Gtk::manage(nativeNotice(look, kDraftNotice).release()), Gtk::PACK_SHRINK);
                    column->pack_start(
                        *Gtk::manage(nativeTextField(session_.placeNameField(), {.key = "native-missionary-local-place-name",
                                                                                 .label = "Place name",
                                                                                 .hint = "Community center",
                                                                                 .minLines = 1,
                                                                                 .maxLines = 2})
                                         .release()),
                        Gtk::PACK_SHRINK);
                    column->pack_start(
                        *Gtk::manage(nativeTextField(session_.placeNoteField(),
                                                     {.key = "native-missionary-local-place-address",
                                                      .label = "Address or planning note",
                                                      .hint = "Optional local note",
                                                      .minLines = 1,
                                                      .maxLines = 2})
                                         .release()),
                        Gtk::PACK_SHRINK);
                    column->pack_start(*Gtk::manage(nativeOutlinedButton(look, {.key = "native-missionary-use-local-place",
                                                                                .label = "USE LOCAL PLACE DRAFT",
                                                                                .icon = kEditLocationIcon,
                                                                                .action = [this] { session_.useLocalPlace(); }})
                                                        .release()),
                                       Gtk::PACK_SHRINK);
                    draft->add(*column);
                    draft->show_all();
                    ui::keepExpandedState(*draft, "native-missionary-local-place");
                    return draft;
                  }});
  if (const std::optional<DiroNativeMissionPlace>& place = session_.selectedPlace()) {
    // Built once and used both as content and as the text shown, so the two cannot disagree. It is
    // captured by value and does not follow later changes of the selection.
    const std::string text = place->name + "\n" + place->address;
    rows.push_back({.key = "native-missionary-selected-place", .content = text, .build = [text](const NativeLook& look) {
                      return nativeOutput(look, "native-missionary-selected-place", text);
                    }});
  }
  // The button has its action whether or not a place is selected; startMission() receives the tap
  // in either case.
  rows.push_back({.key = "native-missionary-start", .build = [this](const NativeLook& look) {
                    return nativeButton(look, {.key = "native-missionary-start",
                                               .label = "START MISSION",
                                               .icon = kPlayIcon,
                                               .action = [this] { session_.startMission(); }});
                  }});
  addStatus(rows);
  places_->setRows(std::move(rows));
}

// The same page serves before and after completion, so its title is set here on each rebuild. An
// absent mission or place becomes an empty one, and the text below is then built with gaps instead
// of reading an empty optional.
void DiroNativeMissionary::showActive() {
  const DiroNativeMissionTemplate mission = session_.selectedMission().value_or(DiroNativeMissionTemplate{});
  const DiroNativeMissionPlace place = session_.selectedPlace().value_or(DiroNativeMissionPlace{});
  const bool completed = session_.completed();
  const bool busy = session_.busy();
  active_->titleLabel().set_text(completed ? "Mission Complete" : "Active Mission");
  active_->subtitleLabel().set_text(mission.title);
  std::vector<NativeRow> rows;
  addMap(rows, activeMap_);
  const std::string details = mission.instructions + "\n\nDestination: " + place.name + "\n" + place.address + "\n\n" +
                              diroMissionRewardText(mission);
  rows.push_back({.key = "native-missionary-mission-details", .content = details, .build = [details](const NativeLook& look) {
                    return nativeOutput(look, "native-missionary-mission-details", details);
                  }});
  // Busy comes before completed: with both set, the state is "busy" and the button reads
  // "CHECKING…". The build function tests them in the same order, and the two must stay in step.
  const std::string state = busy ? "busy" : completed ? "completed" : "";
  rows.push_back({.key = "native-missionary-check-arrival", .content = state,
                  .build = [this, busy, completed](const NativeLook& look) {
                    if (busy) return nativeButton(look, {.key = "native-missionary-check-arrival", .label = "CHECKING\u2026",
                                                         .icon = kMyLocationIcon});
                    // Like the busy form, this one has no action, so a verified reward cannot be
                    // collected again from this button. All three forms share one key.
                    if (completed) {
                      return nativeButton(look, {.key = "native-missionary-check-arrival", .label = "REWARD VERIFIED",
                                                 .icon = kVerifiedIcon});
                    }
                    return nativeButton(look, {.key = "native-missionary-check-arrival",
                                               .label = "I FINISHED \u2014 COLLECT RINGS",
                                               .icon = kMyLocationIcon,
                                               .action = [this] { session_.checkArrival(true); }});
                  }});
  rows.push_back({.key = "native-missionary-info", .build = [this](const NativeLook& look) {
                    return nativeOutlinedButton(look, {.key = "native-missionary-info",
                                                       .label = "MISSIONARIES INFO",
                                                       .icon = kNativeInfoIcon,
                                                       .action = [this] { session_.openInfo(); }});
                  }});
  // Offered in every state of this page, including while a check is running; what a cancel does at
  // that moment is up to the session.
  rows.push_back({.key = "native-missionary-cancel", .build = [this](const NativeLook& look) {
                    return nativeOutlinedButton(look, {.key = "native-missionary-cancel",
                                                       .label = "CANCEL OR CHANGE MISSION",
                                                       .icon = kCancelIcon,
                                                       .action = [this] { session_.cancelMission(); }});
                  }});
  addStatus(rows);
  active_->setRows(std::move(rows));
}

void DiroNativeMissionary::showInfo() {
  const bool saving = session_.zipSaving();
  // Tells whether the adapter slot for saving a ZIP holds a function at all.
  const bool connected = static_cast<bool>(session_.adapters().saveMissionZip);
  std::vector<NativeRow> rows;
  // The field edits the session's own object, which is how saveZip() can do without an argument.
  rows.push_back({.key = "native-missionary-zip", .build = [this](const NativeLook&) {
                    return std::make_unique<ui::TextField>(
                        session_.zipField(), ui::TextFieldOptions{.key = "native-missionary-zip",
                                                                  .label = "Home ZIP code (US)",
                                                                  .maxLength = 5,
                                                                  .keyboardType = ui::KeyboardType::number()});
                  }});
  rows.push_back({.key = "native-missionary-save-zip", .content = saving ? "saving" : "",
                  .build = [this, saving, connected](const NativeLook& look) {
                    // Without the ZIP slot there is nothing the button could do.
                    std::function<void()> action;
                    // Both conditions are needed. During a save the label reads "SAVING…" and the
                    // action is empty; without the slot the label stays "SAVE ZIP CODE", but the
                    // action is empty too.
                    if (connected && !saving) action = [this] { session_.saveZip(); };
                    return nativeButton(look, {.key = "native-missionary-save-zip",
                                               .label = saving ? "SAVING\u2026" : "SAVE ZIP CODE",
                                               .icon = kSaveIcon,
                                               .action = std::move(action)});
                  }});
  if (const std::optional<std::string>& message = session_.zipMessage()) {
    // The message is a reference into the session, so the build function takes its own copy of the
    // text.
    rows.push_back({.key = "native-missionary-zip-message", .content = *message,
                    .build = [text = *message](const NativeLook& look) {
                      return nativeOutput(look, "native-missionary-zip-message", text);
                    }});
  }
  rows.push_back({.key = "native-missionary-zip-notice", .build = [](const NativeLook& look) {
                    return nativeNotice(look, kZipNotice, "native-missionary-zip-notice");
                  }});
  // The counters are joined into one text that also serves as content, so a change in one of them
  // changes the row. With 3 missions, 2 places and 15 rings, the level line is followed by
  // "Missions: 3", "Places: 2" and "Rings: 15".
  const std::string progress = "Current Level: " + diroMissionaryLevel(session_.missionsCompleted()) +
                               "\nMissions: " + std::to_string(session_.missionsCompleted()) +
                               "\nPlaces: " + std::to_string(session_.placesVisited()) +
                               "\nRings: " + std::to_string(session_.ringsEarned());
  rows.push_back({.key = "native-missionary-progress", .content = progress, .build = [progress](const NativeLook& look) {
                    return nativeOutput(look, "native-missionary-progress", progress);
                  }});
  // Capturing the card by reference is fine here because kInfoCards lasts as long as the program.
  // The key starts as a std::string so that the heading can be appended, giving
  // "native-missionary-card-REAL PLACES" for the second card.
  for (const InfoCard& card : kInfoCards) {
    rows.push_back({.key = std::string("native-missionary-card-") + card.heading, .build = [&card](const NativeLook& look) {
                      return infoBlock(look, card.heading, card.body);
                    }});
  }
  addStatus(rows);
  info_->setRows(std::move(rows));
}

}  // namespace diro::boost
