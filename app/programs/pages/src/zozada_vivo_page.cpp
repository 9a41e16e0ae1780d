/*
 * Lets the user edit a map of connected nodes, and switches between that personal view and a
 * public one. The studio object holds the current map, the saved maps and the status; an action
 * changes it first, and describe() then rebuilds the switch and the rows from it. The node editor
 * and the saved maps are pushed over the page and hand back a value when popped, which is used
 * only if this page's ticket still holds. The personal list is made once and merely hidden in the
 * public view, while the public library is made and deleted with each change of view.
 */
#include <diro/programs/pages/zozada_vivo_page.h>

#include "canonical_page.h"
#include "canonical_views.h"
#include "program_controls.h"
#include "program_list.h"
#include "program_views.h"
#include "zozazi_map_pages.h"

#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/button.h>
#include <gtkmm/grid.h>

namespace diro::programs {
namespace {

constexpr const char* kHubIcon = "network-workgroup-symbolic";
constexpr const char* kNodeIcon = "media-record-symbolic";
constexpr const char* kAddIcon = "list-add-symbolic";
constexpr const char* kNewIcon = "document-new-symbolic";
constexpr const char* kOpenIcon = "folder-open-symbolic";
constexpr const char* kFuseIcon = "emblem-shared-symbolic";

// One node's row, indented by its depth: a hub icon for the root and a dot for the others, the
// title (tapping it opens the editor) and the add button.
std::unique_ptr<Gtk::Widget> nodeCard(const ProgramLook& look, const DiroZozaziDepthNode& entry,
                                      std::function<void()> open, std::function<void()> addChild) {
  const DiroZozaziMapNode& node = entry.node;
  // The keys of the card, its title and its add button all come from the node's id, so they stay
  // the same when the node is renamed. Node "n1" gives "zozazi-map-node-n1" and
  // "zozazi-map-node-n1-title".
  const std::string key = "zozazi-map-node-" + node.id;
  auto card = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{
      .color = node.root ? look.panel : look.surface, .borderRadius = 14,
      .borderColor = node.root ? look.primary : look.border});
  ui::setKey(*card, key);
  // The list itself is flat, so this margin is what shows how deep a node lies in the map.
  card->set_margin_start(zozaziIndent(entry.depth));
  card->set_margin_bottom(8);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_border_width(6);
  row->pack_start(*Gtk::make_managed<ui::TintedIcon>(node.root ? kHubIcon : kNodeIcon, node.root ? 22 : 12, look.action),
                  Gtk::PACK_SHRINK, 6);
  auto* title = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*title, key + "-title");
  // A button is used so that the title can take the press; without relief it still looks like
  // plain text.
  title->set_relief(Gtk::RELIEF_NONE);
  std::unique_ptr<Gtk::Label> name =
      programLabel(look, node.title, {.size = 15, .weight = node.root ? 800 : 500, .colour = look.ink});
  ui::setKey(*name, key + "-title-label");
  name->set_xalign(0);
  title->add(*Gtk::manage(name.release()));
  title->signal_clicked().connect(sound::DiroOsSoundControls::press(*title, std::move(open)));
  row->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  auto* add = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*add, "zozazi-map-add-child-" + node.id);
  add->set_tooltip_text("Add connected node");
  add->set_relief(Gtk::RELIEF_NONE);
  add->add(*Gtk::make_managed<ui::TintedIcon>(kAddIcon, 20, look.action));
  add->signal_clicked().connect(sound::DiroOsSoundControls::press(*add, std::move(addChild)));
  row->pack_start(*add, Gtk::PACK_SHRINK);
  card->add(*row);
  card->show_all();
  return card;
}

}  // namespace

DiroCanonicalZozaziMaps::DiroCanonicalZozaziMaps(std::function<void()> onBack, std::function<void()> onHome,
                                                 DiroZozaziMapsAdapters adapters)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), adapters_(adapters), onHome_(std::move(onHome)) {
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The switch has a box of its own, so describeSwitch() can delete and rebuild the buttons
  // without touching the view below.
  switchSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  switchSlot_->set_margin_start(16);
  switchSlot_->set_margin_end(16);
  switchSlot_->set_margin_top(12);
  body->pack_start(*switchSlot_, Gtk::PACK_SHRINK);
  viewSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(*viewSlot_, Gtk::PACK_EXPAND_WIDGET);
  // This list stays in viewSlot_ for as long as the page lives. show() hides it and never deletes
  // it, because describe() sets its rows in both views.
  personal_ = Gtk::make_managed<ProgramList>("zozada-vivo-personal-list");
  viewSlot_->pack_start(*personal_, Gtk::PACK_EXPAND_WIDGET);
  body->show_all();
  // describe() reads the look through page_, so the first rows are made by the direct call at the
  // end, once this assignment is done. Later changes of the look come in through the callback.
  page_ = std::make_unique<CanonicalPage>(
      CanonicalPageOptions{.title = "Zozada Vivo",
                           .subtitle = "Personal connected-node studio",
                           .onBack = std::move(onBack),
                           .onHome = onHome_,
                           .bodyKey = "zozada-vivo-body",
                           .lookChanged = [this](const ProgramLook&) { describe(); }},
      std::move(body));
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  page_->show();
  describe();
}

DiroCanonicalZozaziMaps::~DiroCanonicalZozaziMaps() = default;

// Asking for the view already shown returns at once, so pressing the same choice twice does not
// build the library again.
void DiroCanonicalZozaziMaps::show(bool publicView) {
  if (publicView == public_) return;
  public_ = publicView;
  // Clears out the library left from an earlier public view, sparing the personal list.
  // get_children() returns its own list of pointers, so deleting a child does not disturb the
  // loop, and a deleted widget leaves its container by itself.
  for (Gtk::Widget* child : viewSlot_->get_children())
    if (child != personal_) delete child;
  if (public_) {
    personal_->hide();
    // Made again each time, so it reads its (absent) library again.
    auto* library = Gtk::make_managed<PublicZozaziMapsLibrary>(adapters_, onHome_);
    viewSlot_->pack_start(*library, Gtk::PACK_EXPAND_WIDGET);
    library->show();
  } else {
    personal_->show();
  }
  // The page stays the same in both views, so its labels are changed in place.
  page_->titleLabel().set_text(public_ ? "Public Zozada Vivo" : "Zozada Vivo");
  page_->subtitleLabel().set_text(public_ ? "Living project threads shared through Vesh"
                                          : "Personal connected-node studio");
  // Needed in both views: it moves the filled button to the new choice, and it gives a new library
  // its first rows, which the library's constructor does not set.
  describe();
}

// The editor works on its own copy of the node, so nothing changes in the studio until the result
// comes back.
void DiroCanonicalZozaziMaps::editNode(const DiroZozaziMapNode& node) {
  ui::RouteResult result = pushCanonical(*this, std::make_unique<ZozaziNodeEditorPage>(node, onHome_));
  result.then([this, ticket = lifetime_.ticket()](const std::any& value) {
    // The result comes later, when this page may be gone, so the ticket is checked before a member
    // is touched.
    if (!ticket.holds()) return;
    std::optional<DiroZozaziMapNode> edited = ui::resultAs<DiroZozaziMapNode>(value);
    // Leaving the editor with Back brings no node, and the map then stays as it was.
    if (!edited) return;
    studio_.editNode(*edited);
    describe();
  });
}

// The saved page receives a copy of the maps, so a deletion has to be made twice: this callback
// removes the map from the studio, and the page removes it from its own copy.
void DiroCanonicalZozaziMaps::openSavedMaps() {
  // The saved page deletes through the program while both are open.
  auto deleteMap = [this, ticket = lifetime_.ticket()](const std::string& id) {
    if (ticket.holds()) studio_.deleteSaved(id);
  };
  ui::RouteResult result =
      pushCanonical(*this, std::make_unique<SavedZozaziMapsPage>(studio_.savedMaps(), deleteMap, onHome_));
  result.then([this, ticket = lifetime_.ticket()](const std::any& value) {
    if (!ticket.holds()) return;
    std::optional<DiroPersonalZozaziMap> map = ui::resultAs<DiroPersonalZozaziMap>(value);
    // Only a tapped map comes back as a value. After Back there is none, and the current map is
    // kept.
    if (!map) return;
    studio_.loadMap(std::move(*map));
    describe();
  });
}

// The shown view has a filled button and the other an outlined one. These come from different
// functions, so a change of view means new buttons and not just new colours.
void DiroCanonicalZozaziMaps::describeSwitch(const ProgramLook& look) {
  for (Gtk::Widget* child : switchSlot_->get_children()) delete child;
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  buttons->set_homogeneous(true);
  auto choice = [&](const char* key, const char* label, bool shown, bool publicView) {
      // The switch is built again, with the button that is still answering this press: after it.
    ProgramButtonOptions options{.key = key, .label = label, .action = [this, publicView] {
                                   // The ticket is taken at the press and checked when the task
                                   // runs, so a page that goes away in between is left alone.
                                   ui::scheduleMicrotask([this, publicView, ticket = lifetime_.ticket()] {
                                     if (ticket.holds()) show(publicView);
                                   });
                                 }};
    std::unique_ptr<Gtk::Button> button =
        shown ? canonicalFilledButton(look, std::move(options)) : canonicalOutlinedButton(look, std::move(options));
    buttons->pack_start(*Gtk::manage(button.release()));
  };
  // The two tests are opposites, so exactly one of the buttons is filled.
  choice("zozada-vivo-personal", "Personal", !public_, false);
  choice("zozada-vivo-public", "Public", public_, true);
  switchSlot_->pack_start(*buttons, Gtk::PACK_SHRINK);
  switchSlot_->show_all();
}

// Brings everything that depends on the studio or the look up to date. The personal rows are set
// even while that list is hidden, so it is current when show() brings it back.
void DiroCanonicalZozaziMaps::describe() {
  const ProgramLook& look = page_->look();
  describeSwitch(look);
  // viewSlot_ holds the personal list as well, and the cast picks out the library. In the personal
  // view none is found and nothing happens.
  for (Gtk::Widget* child : viewSlot_->get_children())
    if (auto* library = dynamic_cast<PublicZozaziMapsLibrary*>(child)) library->describe(look);
  std::vector<ui::DescribedRow> rows;
  rows.push_back({.key = "zozada-vivo-actions", .build = [this, &look] {
                    auto grid = std::make_unique<Gtk::Grid>();
                    grid->set_column_homogeneous(true);
                    grid->set_column_spacing(10);
                    grid->set_row_spacing(10);
                    grid->set_margin_bottom(14);
                    struct Action {
                      const char* key;
                      const char* label;
                      const char* icon;
                      std::function<void()> run;
                    };
                    // In these callbacks the comma runs the studio's change first and describe()
                    // second, so the rows show the new state. Saved Maps has no describe() of its
                    // own because openSavedMaps() calls it once a map has been chosen.
                    const Action actions[] = {
                        {"zozada-vivo-new", "New Map", kNewIcon, [this] { studio_.newMap(), describe(); }},
                        {"zozada-vivo-save", "Save Map", kProgramSaveIcon, [this] { studio_.saveMap(), describe(); }},
                        {"zozada-vivo-saved", "Saved Maps", kOpenIcon, [this] { openSavedMaps(); }},
                        {"zozada-vivo-fuse", "Fuse Map", kFuseIcon, [this] { studio_.fuseMap(), describe(); }},
                    };
                    int position = 0;
                    for (const Action& action : actions) {
                      std::unique_ptr<Gtk::Button> button = canonicalOutlinedButton(
                          look, {.key = action.key, .label = action.label, .icon = action.icon, .action = action.run,
                                 .height = 52});
                      // Fills two columns row by row: positions 0, 1, 2 and 3 land at column and
                      // row (0,0), (1,0), (0,1) and (1,1).
                      grid->attach(*Gtk::manage(button.release()), position % 2, position / 2);
                      ++position;
                    }
                    grid->show_all();
                    return grid;
                  }});
  if (const auto& status = studio_.status())
    rows.push_back(canonicalStatusRow(look, "zozada-vivo-status", status->message, status->positive));
  const DiroPersonalZozaziMap& map = studio_.currentMap();
  // The count serves both as the row's content and as the number shown. The builder keeps a copy,
  // since this string ends with the function.
  const std::string count = std::to_string(map.nodes.size());
  rows.push_back({.key = "zozada-vivo-nodes-header", .content = count, .build = [&look, count] {
                    auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
                    header->set_margin_bottom(10);
                    header->pack_start(*Gtk::manage(programLabel(look, "CONNECTED NODES",
                                                                 {.size = 13, .weight = 900, .colour = look.action,
                                                                  .letterSpacing = 2.4})
                                                        .release()),
                                       Gtk::PACK_EXPAND_WIDGET);
                    std::unique_ptr<Gtk::Label> number =
                        programLabel(look, count, {.size = 13, .weight = 800, .colour = look.ink});
                    ui::setKey(*number, "zozada-vivo-node-count");
                    header->pack_end(*Gtk::manage(number.release()), Gtk::PACK_SHRINK);
                    header->show_all();
                    return header;
                  }});
  for (const DiroZozaziDepthNode& entry : flattenZozaziMap(map.nodes)) {
    // The content joins the title and the depth, which set the card's text and its indent: "Plan"
    // at depth 2 gives "Plan" and "2" on two lines.
    rows.push_back({.key = "zozazi-map-node-" + entry.node.id,
                    .content = entry.node.title + "\n" + std::to_string(entry.depth),
                    .build = [this, &look, entry] {
                      // The entry is copied into the builder and the node into both callbacks,
                      // because the flattened list is gone when a button is pressed. A press
                      // therefore acts on the node as it was when this row was described.
                      return nodeCard(look, entry, [this, node = entry.node] { editNode(node); },
                                      [this, node = entry.node] {
                                        studio_.addChild(node);
                                        describe();
                                      });
                    }});
  }
  personal_->setRows(std::move(rows));
}

}  // namespace diro::programs
