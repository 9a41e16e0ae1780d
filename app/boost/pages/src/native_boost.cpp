/*
 * Runs the Boost program as a small state machine over route_ and ministry_. A tile tap goes
 * through open() and a back press through back(); unless back() leaves the program, both update
 * the pair and call show(). show() turns the pair into a workspace key, has buildCurrent() make
 * the page the first time that key appears, and brings it to the front of the stack. The pages
 * share the options' adapters and the one notebook opened by the constructor.
 */
#include <diro/boost/pages/native_boost.h>
#include <diro/ui/widget_tree.h>

#include "native_boost_tool.h"
#include "native_report_pipeline.h"

#include <diro/boost/pages/native_controls.h>
#include <diro/boost/pages/native_page.h>
#include <diro/boost/pages/native_route_tile.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/ui/keys.h>

#include <algorithm>

namespace diro::boost {
namespace {

using R = DiroNativeBoostRoute;

constexpr const char* kMinistryInformation =
    "Ostrel Ministry helps you develop ministry needs through nine connected phases.";

}  // namespace

// route_ and ministry_ are initialised from options_, not from the parameter, which has been moved
// from by then; this relies on options_ being declared first in the class.
DiroNativeBoost::DiroNativeBoost(DiroNativeBoostOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      route_(options_.initialRoute),
      ministry_(options_.ministry) {
  try {
    // Must come before show(), since the first page is handed notebook_ as it stands when it is
    // built.
    notebook_ = DiroProductivityNotebookStore::onDevice();
  } catch (const std::exception&) {
    // A home that is not absolute: the tools still work, their notebook says it cannot open.
  }
  // Each workspace takes the room it needs, not the room of the largest one kept underneath.
  workspaces_.set_homogeneous(false);
  workspaces_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  pack_start(workspaces_, Gtk::PACK_EXPAND_WIDGET);
  show();
  show_all_children();
}

DiroNativeBoost::~DiroNativeBoost() {
  // Deleted from C++, the program takes its workspaces apart before the state they show.
  if (gobj()) {
    // Skipped when gobj() is null, because the GTK object and its hold on the children are then
    // already gone.
    ui::removeAndDestroyChildren(workspaces_);
  }
}

std::string DiroNativeBoost::workspace() const { return diroBoostWorkspaceKey(ministry_, route_); }

void DiroNativeBoost::show() {
  const std::string key = workspace();
  if (std::find(visited_.begin(), visited_.end(), key) == visited_.end()) {
    // A workspace is built at its first visit and kept from then on: returning to it shows the
    // page as the user left it.
    auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    ui::setKey(*holder, "boost-workspace-" + key);
    holder->pack_start(*Gtk::manage(buildCurrent().release()), Gtk::PACK_EXPAND_WIDGET);
    // Needed before the switch below: a Gtk::Stack does not turn to a child that is not itself
    // visible.
    holder->show_all();
    workspaces_.add(*holder, key);
    // Recorded only after the build succeeded, so a page whose builder throws is tried again at
    // the next visit.
    visited_.push_back(key);
  }
  workspaces_.set_visible_child(key);
}

// ministry_ is tested first and wins over any route; with neither set the result is the menu.
std::unique_ptr<Gtk::Widget> DiroNativeBoost::buildCurrent() {
  const auto back = [this] { this->back(); };
  if (ministry_) {
    auto page = std::make_unique<DiroNativeReportPipeline>(DiroNativeReportPipelineOptions{
        .config = ministryReportConfig("Ostrel Ministry", kMinistryInformation),
        .onBack = back,
        .onHome = options_.onHome,
        .adapters = options_.adapters,
        .notebook = notebook_});
    ui::setKey(*page, "native-boost-route-ministry");
    return page;
  }
  if (!route_) return menu();

  // In Ostrel mode a tool wears its item's title and information; a route without an item
  // (Zarizud, App 3D) keeps its own.
  const DiroOstrelBoostItem* item = options_.ostrel ? diroOstrelBoostItem(*route_) : nullptr;
  const DiroNativeBoostRouteInfo& info = diroNativeBoostRoute(*route_);
  // These two routes are phase reports instead of single tools: app3d gets lettered phases and a
  // "Master Code", boost3d numbered phases and a "Master Report".
  if (*route_ == R::boost3d || *route_ == R::app3d) {
    const bool lettered = *route_ == R::app3d;
    ReportPipelineConfig config{
        .programId = info.id,
        .title = item ? item->title : info.title,
        .prompt = info.prompt,
        .phases = lettered ? diroLetteredPipelinePhases() : diroNumberedPipelinePhases(),
        .masterTitle = lettered ? "Master Code" : "Master Report",
        .information = item ? std::optional<std::string>(item->information()) : std::nullopt};
    auto page = std::make_unique<DiroNativeReportPipeline>(DiroNativeReportPipelineOptions{
        .config = std::move(config),
        .onBack = back,
        .onHome = options_.onHome,
        .adapters = options_.adapters,
        .notebook = notebook_});
    ui::setKey(*page, "native-boost-route-" + info.id);
    return page;
  }
  auto page = std::make_unique<DiroNativeBoostTool>(DiroNativeBoostToolOptions{
      .route = *route_,
      .onBack = back,
      .onHome = options_.onHome,
      .adapters = options_.adapters,
      .notebook = notebook_,
      .title = item ? std::optional<std::string>(item->title) : std::nullopt,
      .information = item ? std::optional<std::string>(item->information()) : std::nullopt});
  ui::setKey(*page, "native-boost-route-" + info.id);
  return page;
}

std::unique_ptr<Gtk::Widget> DiroNativeBoost::menu() {
  const bool ostrel = options_.ostrel;
  auto page = std::make_unique<NativePage>(
      NativePageOptions{.title = ostrel ? "Ostrel Boost" : "Boost",
                        .subtitle = ostrel ? "Choose the Ostrel tool you need." : "Choose the Productivity tool you need.",
                        .listKey = "native-boost-list",
                        .rowSpacing = 10});
  std::vector<NativeRow> rows;
  // The row builders and tap actions keep references to the items and run long after this loop,
  // also when a new look rebuilds the rows, so the item lists must outlive the page.
  for (const DiroOstrelBoostItem& item : ostrel ? diroOstrelBoostItems() : diroPlainBoostItems()) {
    rows.push_back({.key = "native-boost-open-" + item.id, .build = [this, &item](const NativeLook& look) {
                      const bool tree = item.ministry || item.route == R::boost3d;
                      return std::make_unique<NativeRouteTile>(
                          look, NativeRouteTileOptions{.key = "native-boost-open-" + item.id,
                                                       .title = item.title,
                                                       .subtitle = item.description,
                                                       .icon = tree ? kNativeTreeIcon : kNativeChevronIcon,
                                                       .onTap = [this, &item] { open(item); }});
                    }});
  }
  page->setRows(std::move(rows));
  dashboard::DiroPhoneScaffold::Options scaffold;
  scaffold.onBack = [this] { back(); };
  scaffold.onHome = options_.onHome;
  scaffold.homeLabel = "HOME";
  scaffold.homeSemanticLabel = "Return home";
  auto framed = std::make_unique<dashboard::DiroPhoneScaffold>(scaffold, std::move(page));
  ui::setKey(*framed, "diro-native-boost");
  return framed;
}

// Sets both fields, so nothing of the previous choice remains. The menu stays in the stack, so the
// tile whose tap is running is not destroyed by the switch.
void DiroNativeBoost::open(const DiroOstrelBoostItem& item) {
  route_ = item.route;
  ministry_ = item.ministry;
  show();
}

void DiroNativeBoost::back() {
  const bool menuShown = !route_ && !ministry_;
  // Tests how the program was opened, not only where it is. Opened on a route, it leaves at the
  // first back; opened on the menu, a tool's back returns to the menu and a second back leaves.
  if (options_.initialRoute || options_.ministry || menuShown) {
    // onBack must be set, and may close this program, so nothing of the object is touched after
    // the call.
    options_.onBack();
    return;
  }
  route_.reset();
  ministry_ = false;
  show();
}

}  // namespace diro::boost
