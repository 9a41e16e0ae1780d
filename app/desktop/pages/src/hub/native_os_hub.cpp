/*
 * Lists the programs by category under a fixed header and opens the tapped one on a route of its
 * own. The hub owns the options, including the two maps that say how a program's page is made;
 * HubList turns the hub's items into headings and tiles, and a tile's tap comes back to
 * openProgram(). What opens is a full page from a builder, a native page inside the standard
 * scaffold, or the local workspace when neither is supplied. The back and home actions given to a
 * program remove that program's own route.
 */
#include <diro/desktop/pages/native_os_hub.h>

#include "hub/native_program_workspace.h"
#include "tools/tool_elements.h"

#include <diro/dashboard/phone_scaffold.h>
#include <diro/dashboard/spirit_route.h>
#include <diro/sound/os_sound_route_settings.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <cctype>

namespace diro::desktop {
namespace {

using page_services::infoOf;

// The extra text is added after the last semicolon, so it has to be complete CSS declarations,
// such as the header's letter-spacing.
std::string look(int size, int weight, ui::Argb colour, const std::string& extra = "") {
  return "font-size: " + std::to_string(size) + "px; font-weight: " + std::to_string(weight) +
         "; color: " + ui::cssColor(colour) + ";" + extra;
}

// The label is managed, so the container it is packed into owns it; a caller must pack it.
Gtk::Label& label(const std::string& text, const std::string& css) {
  auto* made = Gtk::make_managed<Gtk::Label>(text);
  made->set_xalign(0);
  ui::setOwnLook(*made, css);
  return *made;
}

std::string upper(std::string text) {
  // Taken as unsigned char because std::toupper is undefined for negative values other than EOF,
  // which a plain char can hold for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::unique_ptr<Gtk::Widget> hubHeader(const Gtk::Widget& context) {
  const tools::ToolColours c = tools::toolColours(context);
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  ui::setKey(*header, "native-os-hub-header");
  header->pack_start(label("DIRO", look(12, 700, c.accent, " letter-spacing: 2px;")), Gtk::PACK_SHRINK);
  header->pack_start(label("Temple Profile", look(24, 700, c.ink)), Gtk::PACK_SHRINK);
  Gtk::Label& line = label("Simple access to every DIRO program", look(14, 400, c.muted));
  line.set_line_wrap(true);
  header->pack_start(line, Gtk::PACK_SHRINK);
  ui::setOwnLook(*header, "padding: 18px 20px 14px 20px; background-color: " + ui::cssColor(c.surface) +
                              "; border-bottom: 1px solid " + ui::cssColor(c.border) + ";");
  return header;
}

std::unique_ptr<Gtk::Widget> categoryHeading(const Gtk::Widget& context, DiroNativeOsCategory category) {
  auto heading = std::make_unique<Gtk::Label>(upper(std::string(page_services::categoryLabel(category))));
  heading->set_xalign(0);
  heading->set_margin_top(14);
  heading->set_margin_bottom(6);
  // In the action colour: the accent is too faint for small text on the light palettes.
  ui::setOwnLook(*heading, look(13, 600, tools::toolColours(context).action));
  return heading;
}

// The connected flag changes the status icon, its colour and its spoken text, but not whether the
// tile can be tapped: an unconnected program still opens, on its local workspace.
std::unique_ptr<Gtk::Widget> programTile(const Gtk::Widget& context, DiroNativeProgram program, bool connected,
                                         std::function<void(const Gtk::Widget&)> onOpen) {
  const tools::ToolColours c = tools::toolColours(context);
  const auto& info = infoOf(program);
  const std::string key = "native-os-program-" + std::string(info.id);
  auto tile = std::make_unique<Gtk::Button>();
  ui::setKey(*tile, key);
  tile->set_size_request(-1, 78);
  tile->set_margin_bottom(8);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->pack_start(tools::iconSquare(context, info.icon.glyph, 52, 28), Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  words->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Label& title = label(std::string(info.title), look(18, 600, c.ink));
  title.set_ellipsize(Pango::ELLIPSIZE_END);
  Gtk::Label& description = label(std::string(info.description), look(13, 400, c.muted));
  description.set_line_wrap(true);
  // The line limit takes effect in GTK only together with wrapping and ellipsizing, so these three
  // settings belong together. A long description ends in an ellipsis on its second line.
  description.set_lines(2);
  description.set_ellipsize(Pango::ELLIPSIZE_END);
  words->pack_start(title, Gtk::PACK_SHRINK);
  words->pack_start(description, Gtk::PACK_SHRINK);
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  auto* status = Gtk::make_managed<ui::TintedIcon>(tools::iconFor(connected ? "check_circle" : "arrow_forward"), 24,
                                                   connected ? c.accent : c.muted);
  status->set_size_request(52, 52);
  ui::setKey(*status, key + "-status");
  const std::string spoken = std::string(info.title) + (connected ? " native page connected" : " local preview available");
  status->set_tooltip_text(spoken);
  // The icon has no text of its own, so the tooltip's words are also given to screen readers.
  status->get_accessible()->set_name(spoken);
  row->pack_start(*status, Gtk::PACK_SHRINK);
  tile->add(*row);
  ui::setOwnLook(*tile, "background-image: none; box-shadow: none; background-color: " + ui::cssColor(c.surface) +
                            "; border: 1px solid " + ui::cssColor(c.border) + "; border-radius: 18px; padding: 12px;");
  // The tap plays no press sound: the page that opens plays the route's.
  Gtk::Button& pressed = *tile;
  tile->signal_clicked().connect([&pressed, onOpen = std::move(onOpen)] { onOpen(pressed); });
  return tile;
}

// An item holds either a category or a program. The different prefixes keep a category and a
// program apart even if their names are equal, and a program's key is the same as its tile's
// widget key.
std::string itemKey(const DiroNativeOsHub::Item& item) {
  if (item.category) return "native-os-category-" + std::string(page_services::memberName(*item.category));
  return "native-os-program-" + std::string(infoOf(*item.program).id);
}

// The hub's list over its rows, kept as long as the page.
class HubList : public Gtk::Box {
 public:
  // The hub is still in its own constructor here. That works because its options are already set
  // and items() needs nothing but the program catalogue.
  HubList(DiroNativeOsHub& hub)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        hub_(hub),
        items_(itemKey, hub.items()),
        list_(items_, [this](int index) { return row(items_.at(index)); },
              {.padding = {16, 8, 16, 24}, .dropFocusOnDrag = true, .storageKey = "native-os-hub-list"}) {
    ui::setKey(list_, "native-os-hub-list");
    list_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    pack_start(*Gtk::manage(hubHeader(hub).release()), Gtk::PACK_SHRINK);
    pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
  }

  ui::ListView& list() { return list_; }

 private:
  std::unique_ptr<Gtk::Widget> row(const DiroNativeOsHub::Item& item) {
    if (item.category) return categoryHeading(hub_, *item.category);
    const DiroNativeProgram program = *item.program;
    // The connected state is read when the row is built, so a change to the maps does not by
    // itself alter a tile already on screen.
    return programTile(hub_, program, hub_.connected(program),
                       [this, program](const Gtk::Widget& context) { hub_.openProgram(context, program); });
  }

  DiroNativeOsHub& hub_;
  // Declared before list_, which is built over this model and whose row callback reads it. Members
  // are destroyed in reverse order, so the model also outlives the list.
  ui::VectorListModel<DiroNativeOsHub::Item> items_;
  ui::ListView list_;
};

dashboard::DiroPhoneScaffold::Options scaffoldOptions(std::function<void()> back, std::function<void()> home) {
  dashboard::DiroPhoneScaffold::Options options;
  options.onBack = std::move(back);
  options.onHome = std::move(home);
  options.homeLabel = "DIRO Home";
  options.showHeader = true;
  options.homeSemanticLabel = "Return to DIRO Home";
  return options;
}

}  // namespace

ui::RouteSettings diroNativeProgramRouteSettings(DiroNativeProgram program) {
  const std::string name = "/native-os/" + std::string(infoOf(program).id);
  // The diagnostics program opens on a silent route with no sound event; the others carry just
  // their route name.
  if (program == DiroNativeProgram::diagnosticsSettings) {
    return sound::DiroOsSoundRouteSettings{.name = name, .silent = true, .event = std::nullopt}.toRouteSettings();
  }
  return ui::RouteSettings{name};
}

DiroNativeOsHub::DiroNativeOsHub(Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), options_(std::move(options)) {
  auto body = std::make_unique<HubList>(*this);
  auto* scaffold = Gtk::make_managed<dashboard::DiroPhoneScaffold>(
      scaffoldOptions([this] { if (options_.onBack) options_.onBack(); },
                      [this] { if (options_.onHome) options_.onHome(); }),
      std::move(body));
  ui::setKey(*scaffold, "diro-native-os-hub");
  pack_start(*scaffold, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

DiroNativeOsHub::~DiroNativeOsHub() = default;

// Gives a flat list in which a category's heading comes directly before its programs, in catalogue
// order. A category with two programs takes three items, and one with no programs still gets its
// heading.
std::vector<DiroNativeOsHub::Item> DiroNativeOsHub::items() const {
  std::vector<Item> items;
  // Counts through the enum values, so the categories must run from 0 without gaps and system must
  // stay the last of them; one added after it would not be listed.
  for (int c = 0; c <= static_cast<int>(DiroNativeOsCategory::system); ++c) {
    const auto category = static_cast<DiroNativeOsCategory>(c);
    items.push_back({category, std::nullopt});
    for (DiroNativeProgram program : page_services::nativeProgramCatalogue()) {
      if (infoOf(program).category == category) items.push_back({std::nullopt, program});
    }
  }
  return items;
}

// An entry in either map counts, matching the two sources openProgram() tries before it falls back
// to the workspace.
bool DiroNativeOsHub::connected(DiroNativeProgram program) const {
  return options_.nativePages.contains(program) || options_.programBuilders.contains(program);
}

void DiroNativeOsHub::openProgram(const Gtk::Widget& context, DiroNativeProgram program) {
  // Both maps are read at the tap; the page is built from what they held then.
  NativePage nativePage;
  if (auto found = options_.nativePages.find(program); found != options_.nativePages.end()) nativePage = found->second;
  ProgramBuilder builder;
  if (auto found = options_.programBuilders.find(program); found != options_.programBuilders.end()) builder = found->second;

  auto holder = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The holder is pushed empty and filled afterwards, so a builder receives a context that is
  // already on its route and can look up the navigator from it. The reference is taken first
  // because the route takes ownership of the box.
  Gtk::Box& page = *holder;
  auto route = dashboard::diroSpiritRoute(std::move(holder), diroNativeProgramRouteSettings(program));
  ui::RouteResult ignored = ui::Navigator::of(context).push(route);
  (void)ignored;

  // Copied so that the page's home action does not depend on the hub still being there.
  std::function<void()> onHome = options_.onHome;
  auto routeBack = [&page] { removeCurrentRoute(page); };
  auto routeHome = [&page, onHome] {
    // The program's route goes first, so the hub's home action does not run with this page still
    // on the stack.
    removeCurrentRoute(page);
    if (onHome) onHome();
  };
  std::unique_ptr<Gtk::Widget> content;
  // A builder takes precedence over a native page and supplies the whole page, so it gets the back
  // and home actions itself. The other two kinds are just a body, and the scaffold around them
  // carries those actions.
  if (builder) {
    content = builder(page, routeBack, routeHome);
  } else {
    std::unique_ptr<Gtk::Widget> body =
        nativePage ? nativePage(page) : std::make_unique<NativeProgramWorkspace>(program);
    auto scaffold = std::make_unique<dashboard::DiroPhoneScaffold>(scaffoldOptions(routeBack, routeHome), std::move(body));
    ui::setKey(*scaffold, "native-os-route-" + std::string(infoOf(program).id));
    content = std::move(scaffold);
  }
  page.pack_start(*Gtk::manage(content.release()), Gtk::PACK_EXPAND_WIDGET);
  page.show_all();
}

// Removes the route that holds the given widget, instead of popping whichever is on top. It does
// nothing when the widget has no route or navigator, when the route is no longer active, or when
// it is the first one, so the navigator is not left without its base page.
void DiroNativeOsHub::removeCurrentRoute(const Gtk::Widget& context) {
  ui::Route* route = ui::Route::maybeOf(context);
  if (!route || !route->isActive() || route->isFirst()) return;
  ui::Navigator* navigator = ui::Navigator::maybeOf(context);
  if (!navigator) return;
  navigator->removeRoute(route->shared_from_this());
}

}  // namespace diro::desktop
