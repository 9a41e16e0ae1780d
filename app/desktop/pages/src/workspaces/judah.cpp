/*
 * Builds the Judah Universe page, a table of five destinations, and the page that describes one of
 * them. The table drives the rest: the main page makes a tile per entry, and a tap builds a
 * JudahDestinationPage from that entry and pushes it through openPage. The entries sit in a static
 * vector, so tap handlers can keep plain pointers to them. The destination page lists workflow and
 * boundaries as text, and its launch button writes a status sentence and starts nothing. The
 * reflection draft is held by the main page, which deletes its widgets before the controller
 * behind them.
 */
#include <diro/desktop/pages/throne_workspaces.h>

#include "workspace_blocks.h"

#include <diro/ui/column_parts.h>
#include <diro/ui/text_field.h>

namespace diro::desktop {
namespace {

using namespace workspaces;

// The id tells destinations apart in widget keys and route names, so it must be unique. For vega
// the keys are judah-open-vega, judah-destination-vega, judah-launch-vega and judah-status-vega,
// and the route is judah-vega. iconOf compares against it too, so renaming an id can also change
// its icon.
struct JudahDestination {
  std::string id;
  std::string title;
  std::string subtitle;
  std::string description;
  // Shown as numbered steps in this order.
  std::vector<std::string> workflow;
  // One row each; the position becomes part of the row's key, so reordering moves the keys as
  // well.
  std::vector<std::string> boundaries;
};

// Filled on the first call and constant afterwards, so the address of an entry holds good for as
// long as the pages run; DiroLiteJudah relies on that. The order here is the order of the tiles.
// Services, sensors and storage keys are named as text for the reader: nothing here calls them or
// looks them up.
const std::vector<JudahDestination>& judahDestinations() {
  static const std::vector<JudahDestination> destinations = {
      {"story",
       "How Judah Learned the Language of Light",
       "Open the original four-chapter Judah story",
       "Story content and media identities come from the validated Judah manifest. Native Vuduvavion does not "
       "substitute authored copy.",
       {"Load the validated story object from the Judah manifest.", "Present the four chapters in manifest order.",
        "Return to Judah Universe through the shared Back control."},
       {"Manifest: Firebase Hosting with bundled manifest.v1.json fallback", "Media: full-renderer asset boundary"}},
      {"live-sky",
       "Live Star View",
       "Real catalog positions with manual-preview fallback",
       "The original route combines manifest data, observer location, astronomy projection, and live orientation "
       "sensors.",
       {"Resolve the observer through location permission or catalog preview.",
        "Project manifest coordinates for the current UTC instant.",
        "Use compass and motion orientation, or a labeled manual preview.",
        "Select a catalog star before opening its local experience."},
       {"Manifest: JudahManifestRepository", "Location: GeoClue device-location boundary",
        "Sensors: LiveSkySensorController", "Projection: AstronomyProjection"}},
      {"sirius",
       "Sirius — Steady Light",
       "Original resonance-prayer experience",
       "Completion and the Sirius item blessing remain authenticated service operations; this page does not grant "
       "either locally.",
       {"Open the Sirius experience selected from the star catalog.",
        "Complete the original four-second hold interaction.", "Request the steady_light_complete item checkpoint.",
        "Reveal only a reward confirmed by the account service."},
       {"Copy and physics: validated manifest entry", "Reward: UserService claimJudahItemReward",
        "Destination: authenticated Inventory"}},
      {"vega",
       "Vega — The Light Loom",
       "Pattern sequence, movement progress, and item checkpoints",
       "The full route uses live-sensor parallax and VegaLightLoomEngine. Native Vuduvavion preserves that route "
       "without imitating success.",
       {"Read the current Vega movement and ordered node sequence.",
        "Advance only when VegaLightLoomEngine accepts the tapped node.",
        "Persist completed movement progress on the device.",
        "Request one authenticated item checkpoint per completed movement."},
       {"Sensors: LiveSkySensorController", "Rules: VegaLightLoomEngine",
        "Progress: judah_vega_light_loom_movement_v1", "Reward: movement_N through UserService"}},
      {"polaris",
       "Polaris — Universal Geometry",
       "Compass alignment, geometry stages, and item checkpoints",
       "The full route uses compass, gyroscope, and gravity-derived orientation with PolarisGeometryEngine.",
       {"Establish a base heading and altitude from live or manual orientation.",
        "Align each geometry stage and hold its lock threshold.", "Persist each completed stage locally.",
        "Request the exact authenticated reward checkpoint for that stage."},
       {"Sensors: compass, gyroscope, and gravity boundary", "Rules: PolarisGeometryEngine",
        "Progress: judah_polaris_geometry_stage_v1", "Reward: stage_N_name through UserService"}},
  };
  return destinations;
}

// Chosen by id: sirius, vega and polaris fall through to the star, as would an id added without a
// case here. It serves the tiles; the scaffold of a destination page is given the star directly.
const char* iconOf(const JudahDestination& destination) {
  if (destination.id == "story") return "accessories-dictionary-symbolic";
  if (destination.id == "live-sky") return "find-location-symbolic";
  return "starred-symbolic";
}

// One destination's workflow and boundaries; its launch says the host adapter is missing.
class JudahDestinationPage : public Gtk::Box {
 public:
  // The entry is read while the constructor runs and no reference to it is kept. status_ takes its
  // key from the id, so the status lines of two destinations cannot be mixed up.
  explicit JudahDestinationPage(const JudahDestination& destination)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), status_("judah-status-" + destination.id) {
    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    column->pack_start(*Gtk::make_managed<GraceCard>("ORIGINAL ROUTE", destination.title, destination.description),
                       Gtk::PACK_SHRINK);
    column->pack_start(sectionLabel("WORKFLOW"), Gtk::PACK_SHRINK);
    // The index starts at 0 and the shown number at 1: the three story steps read 1, 2 and 3.
    for (std::size_t i = 0; i < destination.workflow.size(); ++i) {
      column->pack_start(*Gtk::make_managed<NumberedBoundary>(static_cast<int>(i + 1), destination.workflow[i]),
                         Gtk::PACK_SHRINK);
    }
    column->pack_start(sectionLabel("ADAPTER BOUNDARIES"), Gtk::PACK_SHRINK);
    // The rows share the label "Boundary", so the index, here from 0, keeps their keys apart. The
    // fourth live-sky entry, the one on projection, gets judah-adapter-live-sky-3.
    for (std::size_t i = 0; i < destination.boundaries.size(); ++i) {
      column->pack_start(*Gtk::make_managed<DiagnosticRow>(
                             "Boundary", destination.boundaries[i],
                             "judah-adapter-" + destination.id + "-" + std::to_string(i)),
                         Gtk::PACK_SHRINK);
    }
    // Put together now and captured by value, since the handler runs after the constructor has
    // returned. For the second destination it reads "Live Star View host adapter is not connected.
    // Nothing was started."
    const std::string sentence = destination.title + " host adapter is not connected. Nothing was started.";
    // The handler may use this because the button lives inside the page. Pressing again replaces
    // the sentence with the same one, as the slot holds one line at a time.
    column->pack_start(workspaceButton("OPEN ORIGINAL ROUTE", "window-new-symbolic", "judah-launch-" + destination.id,
                                       [this, sentence] { status_.set(sentence); }),
                       Gtk::PACK_SHRINK);
    // Packed while still empty, so that the sentence later appears right under the button.
    column->pack_start(status_, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<WorkspaceScaffold>("judah-destination-" + destination.id, destination.title,
                                                     "JUDAH UNIVERSE", "starred-symbolic", std::move(column)),
               Gtk::PACK_EXPAND_WIDGET);
    show_all_children();
  }

 private:
  // A member and not a managed child made on the spot, so that the launch handler reaches it
  // through this.
  StatusSlot status_;
};

}  // namespace

// Destination pages are not built here: each tile holds a handler that makes its page when tapped,
// so a second tap gives a new page with an empty status.
DiroLiteJudah::DiroLiteJudah() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  column->pack_start(*Gtk::make_managed<GraceCard>(
                         "JUDAH UNIVERSE", "Choose an original pathway",
                         "The planetarium becomes direct navigation on this phone. The story, star catalog, "
                         "live-sky rules, Vega, Polaris, and reward authorities remain separate original "
                         "boundaries."),
                     Gtk::PACK_SHRINK);
  for (const JudahDestination& destination : judahDestinations()) {
    // The entry lives in the static table and outlasts the tile, so its address is enough and the
    // texts and lists need not be copied into each handler.
    const JudahDestination* chosen = &destination;
    column->pack_start(*Gtk::make_managed<DizododavTile>(
                           "judah-open-" + destination.id, destination.title, destination.subtitle,
                           iconOf(destination),
                           [this, chosen] {
                             // The page copies what it needs from the entry, and the route gets a
                             // name such as judah-sirius. If no navigator is found from this
                             // widget, openPage drops the new page and the tap has no effect.
                             openPage(*this, std::make_unique<JudahDestinationPage>(*chosen), "judah-" + chosen->id);
                           }),
                       Gtk::PACK_SHRINK);
  }
  column->pack_start(sectionLabel("LOCAL SESSION REFLECTION"), Gtk::PACK_SHRINK);
  // The status key is plain judah-status, while destination pages add their id to it. The text
  // stays in reflection_ for as long as this widget lives; the button tests whether it is blank
  // and neither copies nor sends it.
  appendDraftAction(*column, reflection_,
                    {.field = {.key = "judah-reflection",
                               .label = "Reflection",
                               .hint = "Write the faithful next step…",
                               .minLines = 3,
                               .maxLines = 6,
                               .unfocusOnTapOutside = true},
                     .button = "HOLD THIS REFLECTION",
                     .icon = "user-bookmarks-symbolic",
                     .buttonKey = "judah-hold-reflection",
                     .statusKey = "judah-status",
                     .filled = "Reflection held for this session.",
                     .empty = "Write a reflection before holding it."});
  column->pack_start(ui::wrappingLabel("A local reflection is user-authored session data. It does not replace story, "
                                       "scripture, catalog, or reward data from the validated Judah manifest and "
                                       "account services.",
                                       "diro-body-small"),
                     Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<WorkspaceScaffold>("judah-screen", "Judah Universe", "LIONS DEN",
                                                   "security-high-symbolic", std::move(column)),
             Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

// Members end before the base class does, so leaving the children to Gtk::Box would take
// reflection_ away first.
DiroLiteJudah::~DiroLiteJudah() {
  // The fields go before the controller they show.
  for (Gtk::Widget* child : get_children()) delete child;
}

}  // namespace diro::desktop
