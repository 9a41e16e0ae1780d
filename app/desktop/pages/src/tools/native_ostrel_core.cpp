/*
 * Drives a tool page that shows either a list of routes or the page of one route; route_ is the
 * switch, and empty means the list. Builder methods return a ToolPage, which is a key plus rows
 * whose closures make the widgets later, and rebuild() hands those rows to a ToolList inside the
 * shell. Button handlers change route_, status_, draft_ or kept_ and then ask rebuildSoon_, so the
 * widget being clicked is not replaced inside its own handler.
 */
#include <diro/desktop/pages/native_ostrel_core.h>

#include "tools/tool_elements.h"

#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace diro::desktop {
namespace {

using tools::ToolPage;
using tools::ToolRow;

// The enum value is the index, so the table must keep the order of the enumerators: value 1 gives
// "chat_bubble_outline". Too many names fail to compile, but too few leave null pointers at the
// end.
const char* glyphOf(DiroNativeOstrelRoute route) {
  static constexpr std::array<const char*, kNativeOstrelRouteCount> glyphs = {
      "hub", "chat_bubble_outline", "monitor_heart", "account_tree", "devices_other", "battery_saver",
      "speed", "water_drop", "eco", "blur_on", "emergency"};
  return glyphs[static_cast<std::size_t>(route)];
}

// Works byte by byte, "linux" becoming "LINUX". The lambda takes unsigned char because toupper()
// is undefined for negative values, which plain char can hold for bytes above 127.
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

}  // namespace

// route_ reads options_ and not the parameter, which is already moved from; this needs options_ to
// be declared before route_. The shell starts with blank titles because rebuild() sets them.
DiroNativeOstrelCore::DiroNativeOstrelCore(Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), options_(std::move(options)), route_(options_.initialRoute) {
  shell_ = std::make_unique<tools::DesktopToolShell>("native-ostrel-core", "", "", [this] { back(); });
  pack_start(*shell_, Gtk::PACK_EXPAND_WIDGET);
  rebuild();
  show_all_children();
}

DiroNativeOstrelCore::~DiroNativeOstrelCore() = default;

// The route is looked up from the widget's place in the tree, so the guard is set here and not in
// the constructor. Mapping can happen repeatedly; guardRoute() returns early when the route is the
// same.
void DiroNativeOstrelCore::on_map() {
  Gtk::Box::on_map();
  guardRoute();
}

// guardedRoute_ is a weak pointer, so it does not keep the route alive. Once that route is gone
// lock() gives null, which matches no new route, and the guard is registered afresh.
void DiroNativeOstrelCore::guardRoute() {
  ui::Route* route = ui::Route::maybeOf(*this);
  if (!route || guardedRoute_.lock().get() == route) return;
  guardedRoute_ = route->weak_from_this();
  // The navigator pops the page only from the route list; on a route a system back returns to
  // the list.
  guard_ = route->addWillPop([this] {
    // back() clears route_ at once, before the rebuild, so a second system back that comes quickly
    // already finds the list and lets the page pop.
    if (!route_) return true;
    back();
    return false;
  });
}

// From a route this returns to the list and drops the status, so a message about one page does not
// show on the next. From the list it calls onClose and touches no member afterwards. draft_ is
// left alone; the chat and governor pages share it.
void DiroNativeOstrelCore::back() {
  if (!route_) {
    if (options_.onClose) options_.onClose();
    return;
  }
  route_.reset();
  status_.reset();
  rebuildSoon_.ask();
}

void DiroNativeOstrelCore::open(DiroNativeOstrelRoute route) {
  route_ = route;
  rebuildSoon_.ask();
}

// The text is trimmed first, so "  hi  " is stored as "hi" and a draft of blanks counts as empty.
// In that case only the status changes and the field keeps its content.
void DiroNativeOstrelCore::keepDraft(bool isMessage) {
  const std::string text = platform::diroTrimmedText(draft_.text());
  if (text.empty()) {
    status_ = "Write a draft first.";
  } else {
    if (isMessage) kept_.push_back(text);
    draft_.clear();
    status_ = isMessage ? "Ostrel message kept locally. It was not sent."
                        : "Policy request kept locally. No system setting changed.";
  }
  rebuildSoon_.ask();
}

// Cancelling first drops a request that is still pending, since this run already shows the current
// state.
void DiroNativeOstrelCore::rebuild() {
  rebuildSoon_.cancel();
  shell_->setTitles(route_ ? std::string(infoOf(*route_).title) : "Ostrel Core",
                    route_ ? "OSTREL ROUTE" : "CORE ENGINE");
  ToolPage page = route_ ? routePage(*route_) : routeList();
  // The page key decides whether the list survives. Keeping a message stays on
  // "native-ostrel-chat", so the same ToolList just gets new rows; going back changes the key to
  // "native-ostrel-route-list" and makes a new list.
  if (!body_ || bodyKey_ != page.key) {
    auto list = std::make_unique<tools::ToolList>(page.key);
    list->assign(std::move(page.rows));
    shell_->setBody(*list);
    // setBody() has taken the old list out of the shell by now; this assignment then deletes it.
    // The shell does not own the list, body_ does.
    body_ = std::move(list);
    bodyKey_ = page.key;
  } else {
    body_->assign(std::move(page.rows));
  }
}

// In each row the second field carries text that can differ between builds; rows with fixed
// content leave it empty.
ToolPage DiroNativeOstrelCore::routeList() {
  ToolPage page{"native-ostrel-route-list", {}};
  const std::string boundary = upper(options_.platform) + " \u2022 " +
                               (options_.efficiencyMode ? "30 FPS Chill target" : "60 FPS target") +
                               ". Controls remain read-only until " + options_.bridgeLabel +
                               " confirms a permitted operation.";
  page.rows.push_back({"native-ostrel-boundary", boundary, [this, boundary] {
                         return tools::toolNotice(*this, "Native policy boundary", boundary);
                       }});
  // The closures run after this loop has ended, so they hold their own copies of key and info.
  for (const DiroNativeOstrelRouteInfo& info : nativeOstrelRoutes()) {
    const std::string key = "native-ostrel-open-" + std::string(info.name);
    page.rows.push_back({key, "", [this, key, info] {
                           return tools::routeTile(*this, key, glyphOf(info.route), std::string(info.title),
                                                   [this, route = info.route] { open(route); });
                         }});
  }
  page.rows.push_back({"native-ostrel-system-diagnostics", "", [this] {
                         auto button = tools::actionButton(*this, "native-ostrel-system-diagnostics",
                                                           "OPEN SYSTEM DIAGNOSTICS", "settings_suggest", false,
                                                           [this] {
                                                             if (options_.onOpenDiagnostics) options_.onOpenDiagnostics();
                                                           });
                         return button;
                       }});
  return page;
}

// Routes without a case of their own are split by isGovernor(). Because of the default, the
// compiler will not warn when a new enumerator is added; it lands on a governor or bridge page.
ToolPage DiroNativeOstrelCore::routePage(DiroNativeOstrelRoute route) {
  switch (route) {
    case DiroNativeOstrelRoute::chat: return chatPage();
    case DiroNativeOstrelRoute::rud: return rudPage();
    case DiroNativeOstrelRoute::core: return corePage();
    default: return isGovernor(route) ? governorPage(route) : bridgePage(route);
  }
}

namespace {

// The closure keeps a reference to context and runs later, so context must outlive the page's
// rows. The callers pass the page widget itself.
void addHeading(const Gtk::Widget& context, ToolPage& page, const std::string& text) {
  page.rows.push_back({page.key + "-heading", text, [&context, text] { return tools::toolHeading(context, text); }});
}

// The label is part of the key, as in "native-ostrel-core-engine-info-Platform", so labels must
// differ within a page.
void addInfo(const Gtk::Widget& context, ToolPage& page, const std::string& label, const std::string& value) {
  page.rows.push_back({page.key + "-info-" + label, value,
                       [&context, label, value] { return tools::infoTile(context, label, value); }});
}

// The key holds neither title nor text, which leaves room for one notice per page.
void addNotice(const Gtk::Widget& context, ToolPage& page, const std::string& title, const std::string& text) {
  page.rows.push_back({page.key + "-notice", title + text,
                       [&context, title, text] { return tools::toolNotice(context, title, text); }});
}

}  // namespace

ToolPage DiroNativeOstrelCore::corePage() {
  ToolPage page{"native-ostrel-core-engine", {}};
  addHeading(*this, page, "Core Engine");
  addInfo(*this, page, "Platform", options_.platform);
  addInfo(*this, page, "Render policy", options_.efficiencyMode ? "Chill \u2022 30 FPS target" : "Balanced \u2022 60 FPS");
  addInfo(*this, page, "Policy adapter", "Native Linux bridge boundary");
  addNotice(*this, page, "Authority rule",
            "DIRO may request only declared Linux operations. A request is successful only after the system "
            "reports the new state.");
  return page;
}

ToolPage DiroNativeOstrelCore::rudPage() {
  ToolPage page{"native-ostrel-lux", {}};
  addHeading(*this, page, "Rud Diagnostics");
  addInfo(*this, page, "Renderer", "Native Vuduvavion \u2022 flat 2D");
  addInfo(*this, page, "Motion budget", options_.efficiencyMode ? "Reduced \u2022 30 FPS target" : "Balanced");
  addInfo(*this, page, "GPU claim", "Requires physical readback");
  addInfo(*this, page, "Thermal claim", "Requires Linux sensor adapter");
  addNotice(*this, page, "Rud Info",
            "Diagnostics are descriptive until Mesa, compositor, GPU, thermal, and power readings are collected on "
            "the device.");
  return page;
}

// The field edits draft_ itself, so typed text lives in the page object and outlasts the widgets.
ToolPage DiroNativeOstrelCore::chatPage() {
  ToolPage page{"native-ostrel-chat", {}};
  addNotice(*this, page, "Local drafts only",
            "This system-policy surface keeps unsent local drafts only. Open Ostrel from DIRO Home for Assistant, "
            "Internet, and Vizudavar conversations.");
  page.rows.push_back({"native-ostrel-chat-input", "", [this] {
                         return tools::multilineField(*this, 
                             draft_, ui::TextFieldOptions{.key = "native-ostrel-chat-input", .label = "Message draft",
                                                          
                                                          .minLines = 3, .maxLines = 7});
                       }});
  page.rows.push_back({"native-ostrel-chat-keep", "", [this] {
                         return tools::actionButton(*this, "native-ostrel-chat-keep", "KEEP LOCAL MESSAGE", "save", true,
                                                    [this] { keepDraft(true); });
                       }});
  if (status_) {
    page.rows.push_back({"native-desktop-tool-status", *status_,
                         [this, text = *status_] { return tools::statusText(*this, text); }});
  }
  // Keys go by position, not by message. With {a, b} kept, removing the first leaves b under
  // "native-ostrel-chat-message-0", so the text travels in the second field to tell the rows
  // apart.
  for (std::size_t i = 0; i < kept_.size(); ++i) {
    const std::string key = "native-ostrel-chat-message-" + std::to_string(i);
    page.rows.push_back({key, kept_[i], [this, key, i, text = kept_[i]] {
                           return tools::recordTile(*this, key, text, "Local Ostrel draft", "chat_bubble_outline",
                                                    [this, i] {
                                                      // The index was fixed when the row was built; the
                                                      // check keeps erase() inside kept_ if it has shrunk
                                                      // since.
                                                      if (i < kept_.size()) kept_.erase(kept_.begin() + static_cast<long>(i));
                                                      rebuildSoon_.ask();
                                                    });
                         }});
  }
  return page;
}

// The route's name goes into the page key, so moving between governors gives rebuild() a different
// key and a new list.
ToolPage DiroNativeOstrelCore::governorPage(DiroNativeOstrelRoute route) {
  const std::string name(infoOf(route).name);
  ToolPage page{"native-ostrel-" + name, {}};
  addNotice(*this, page, std::string(infoOf(route).title),
            "Review and prepare a policy request. Nothing changes until the typed Linux bridge allows it and "
            "verifies the result.");
  const std::string field = "native-ostrel-" + name + "-draft";
  page.rows.push_back({field, "", [this, field] {
                         return tools::multilineField(*this, 
                             draft_, ui::TextFieldOptions{.key = field, .label = "Policy request",
                                                          .hint = "Describe the desired policy and reason\u2026",
                                                          .minLines = 3, .maxLines = 7});
                       }});
  const std::string keep = "native-ostrel-" + name + "-keep";
  page.rows.push_back({keep, "", [this, keep] {
                         return tools::actionButton(*this, keep, "KEEP POLICY DRAFT", "policy", false,
                                                    [this] { keepDraft(false); });
                       }});
  if (status_) {
    page.rows.push_back({"native-desktop-tool-status", *status_,
                         [this, text = *status_] { return tools::statusText(*this, text); }});
  }
  return page;
}

// Takes the routes left over by routePage(). It has only a notice and info rows, so nothing here
// changes state.
ToolPage DiroNativeOstrelCore::bridgePage(DiroNativeOstrelRoute route) {
  ToolPage page{"native-ostrel-" + std::string(infoOf(route).name), {}};
  addNotice(*this, page, std::string(infoOf(route).title),
            "The route identity is preserved. Its original visual controls are not treated as proof of Linux "
            "device authority.");
  addInfo(*this, page, "Connection", "Adapter boundary");
  addInfo(*this, page, "Mutation", "Disabled until allowed");
  addInfo(*this, page, "Verification", "Readback required");
  return page;
}

}  // namespace diro::desktop
