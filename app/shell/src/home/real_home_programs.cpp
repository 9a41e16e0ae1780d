// The native programs: which page each one opens, the Boost program on a route, and the
// program hub with its builders.

#include <diro/shell/real_home.h>

#include <diro/boost/native_adapters.h>
#include <diro/boost/native_routes.h>
#include <diro/boost/pages/native_boost.h>
#include <diro/boost/pages/native_input_registry.h>
#include <diro/desktop/pages/native_os_hub.h>
#include <diro/messenger/pages/social_hub.h>
#include <diro/messenger/social_records.h>
#include <diro/paint/pages/ostrel_paint_page.h>
#include <diro/programs/canonical_adapters.h>
#include <diro/programs/pages/canonical_profile_registry.h>
#include <diro/programs/pages/system_sounds_page.h>
#include <diro/programs/registry/personal_program_registry.h>
#include <diro/shell/home_assistant_set.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <utility>

namespace diro::shell {
namespace {

using Kind = DiroRealHomeTarget::Kind;
using boost::DiroNativeBoostRoute;
using boost::DiroNativeInputProgram;

// Stops at the route that reports itself as first and leaves it in place, so the navigator is not
// emptied. With three routes stacked, two are popped.
void popToFirst(ui::Navigator& navigator) {
  navigator.popUntil([](const ui::Route& route) { return route.isFirst(); });
}

// A program page built at once inside this holder; its back action pops one route and its
// home action pops to the first, each on the navigator that holds the holder when it runs (a
// retained tab's, or the home's).
class ProgramPageHolder : public Gtk::Box {
 public:
  using Builder = std::function<std::unique_ptr<Gtk::Widget>(const Gtk::Widget& context, std::function<void()> back,
                                                             std::function<void()> home)>;

  // The builder runs once, inside this constructor, and the holder keeps no copy of it. The holder
  // is in no navigator yet at that moment, so back and home look the navigator up when they run
  // rather than now.
  explicit ProgramPageHolder(const Builder& build) {
    // The action shares the pointer cell instead of capturing this, because a copy of it can
    // outlive the holder. The cell is null by then and the action does nothing.
    std::function<void()> back = [self = self_] {
      if (*self == nullptr) return;
      if (ui::Navigator* navigator = ui::Navigator::maybeOf(**self)) navigator->pop();
    };
    std::function<void()> home = [self = self_] {
      if (*self == nullptr) return;
      if (ui::Navigator* navigator = ui::Navigator::maybeOf(**self)) popToFirst(*navigator);
    };
    // The builder has to return a widget, since the result is dereferenced to pack it. page_ keeps
    // the ownership; the box only shows the page.
    page_ = build(*this, std::move(back), std::move(home));
    pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
    show_all_children();
  }
  // The destructor body runs before the members are destroyed, so an action fired while the page
  // is being torn down already finds the cell null.
  ~ProgramPageHolder() override { *self_ = nullptr; }

  Gtk::Widget& page() { return *page_; }

 private:
  // Set by a default initializer, which runs before the constructor body, so the cell already
  // points at this holder when the actions copy it.
  std::shared_ptr<Gtk::Widget*> self_ = std::make_shared<Gtk::Widget*>(this);
  std::unique_ptr<Gtk::Widget> page_;
};

// "program: <member>" -> the program; "route: <id>" -> the route.
std::optional<DiroNativeProgram> programOf(const std::string& argument) {
  // The prefix is 9 characters long, so "program: mail" leaves "mail", which must equal a
  // program's member exactly. An unknown member gives nothing, like a missing prefix.
  constexpr std::string_view prefix = "program: ";
  if (!argument.starts_with(prefix)) return std::nullopt;
  const std::string_view member = std::string_view(argument).substr(prefix.size());
  for (const DiroNativeProgramInfo& info : nativePrograms()) {
    if (info.member == member) return info.program;
  }
  return std::nullopt;
}

// An empty argument gives nothing here, just as a wrong one does, so openProgramTarget has to tell
// the two apart itself.
std::optional<DiroNativeBoostRoute> routeOf(const std::string& argument) {
  constexpr std::string_view prefix = "route: ";
  if (!argument.starts_with(prefix)) return std::nullopt;
  return boost::diroNativeBoostRouteById(std::string_view(argument).substr(prefix.size()));
}

// The hub builder dereferences this result unchecked for boost, ministry, missionary and vuzuviza,
// so these four cases must keep giving a value.
std::optional<DiroNativeInputProgram> inputProgramOf(DiroNativeProgram program) {
  switch (program) {
    case DiroNativeProgram::boost: return DiroNativeInputProgram::boost;
    case DiroNativeProgram::ministry: return DiroNativeInputProgram::ministry;
    case DiroNativeProgram::missionary: return DiroNativeInputProgram::missionary;
    case DiroNativeProgram::vuzuviza: return DiroNativeInputProgram::vuzuviza;
    default: return std::nullopt;
  }
}

}  // namespace

// Returns false, having opened nothing, when the target is not one handled here. True means the
// target was taken, not that a page came up: a program without a builder ends in the coming-soon
// notice and still counts.
bool RealDiroHome::openProgramTarget(const DiroRealHomeTarget& target) {
  if (target.kind == Kind::opener) {
    if (target.name == "_openNativeProgram") {
      if (std::optional<DiroNativeProgram> program = programOf(target.argument)) {
        openNativeProgram(*program);
        return true;
      }
      return false;
    }
    if (target.name == "_openBoostRoute") {
      if (target.argument == "ministry: true") {
        openBoostRoute(std::nullopt, true);
        return true;
      }
      std::optional<DiroNativeBoostRoute> route = routeOf(target.argument);
      // An empty argument is valid and opens the tool menu. A non-empty one that yields no route
      // is refused, so a mistyped id does not end up in the menu.
      if (!route && !target.argument.empty()) return false;
      openBoostRoute(route, false);
      return true;
    }
    // The comma runs the opener first and then makes true the returned value, as the opener's own
    // result is not used.
    if (target.name == "_openOstrelBoost") return openOstrelBoost(), true;
    if (target.name == "_openOstrelPaint") return openOstrelPaint(), true;
    if (target.name == "_openSystemSounds") return openSystemSounds(), true;
    return false;
  }
  if (target.kind != Kind::page) return false;
  if (target.name == "_buildNativeOsHub") return open(buildNativeOsHub()), true;
  if (target.name == "_buildUniversity") return open(buildUniversity()), true;
  if (target.name == "_buildConnectedNews") return open(buildConnectedNews()), true;
  if (target.name == "_buildRedezAzedaruzPage") return open(buildRedezAzedaruzPage()), true;
  return false;
}

// Jobs goes through openTarget because openProgramTarget does not handle "_buildJobs". News is
// opened without a holder, as its builder takes no back or home action. The remaining programs get
// a holder around whatever programBuilderOf finds.
void RealDiroHome::openNativeProgram(DiroNativeProgram program) {
  if (program == DiroNativeProgram::jobs) return openTarget(DiroRealHomeTarget{Kind::page, "_buildJobs", {}}, "os/jobs");
  if (program == DiroNativeProgram::news) return open(buildConnectedNews());
  ProgramPageBuilder builder = programBuilderOf(program);
  if (!builder) return showComingSoon(std::string(infoOf(program).title));
  open(std::make_unique<ProgramPageHolder>(builder));
}

// The first builder that exists: the home's own for the profile and the calendar, else the
// personal program's; then the profile program's; then the home's mail, maps and doorways
// and the input programs.
RealDiroHome::ProgramPageBuilder RealDiroHome::programBuilderOf(DiroNativeProgram program) {
  const std::string id(infoOf(program).id);
  switch (program) {
    case DiroNativeProgram::profile:
      return [this](const Gtk::Widget&, std::function<void()> back, std::function<void()> home) {
        return connectedProfilePage(std::move(back), std::move(home));
      };
    case DiroNativeProgram::calendar:
      return [this](const Gtk::Widget&, std::function<void()> back, std::function<void()>) {
        return buildCalendar(std::move(back));
      };
    case DiroNativeProgram::mail:
      // Mail skips the personal programs but still passes through the profile registry below, so
      // the home's own mail page is used only if that registry has no entry for it.
      break;
    default:
      if (const programs::DiroPersonalProgramBuilder* personal = programs::diroPersonalProgramBuilder(id)) {
        return *personal;
      }
  }
  std::map<std::string, programs::DiroCanonicalProfileBuilder> profiles =
      programs::DiroCanonicalProfileRegistry::byId(connectedProfileAdapters());
  // The map is local to this call, so the builder is copied out of it rather than referred to.
  if (auto found = profiles.find(id); found != profiles.end()) return found->second;
  if (std::optional<DiroNativeInputProgram> input = inputProgramOf(program)) {
    return boost::DiroNativeBoostMissionInputRegistry::typed(connectedBoostAdapters()).at(*input);
  }
  // Reached only when no registry has claimed the program. An entry added to a registry for one of
  // these ids therefore takes precedence over the home's page.
  switch (program) {
    case DiroNativeProgram::doorways:
      return [this](const Gtk::Widget&, std::function<void()> back, std::function<void()> home) {
        return buildDoorways(std::move(back), std::move(home));
      };
    case DiroNativeProgram::mail:
      return [this](const Gtk::Widget&, std::function<void()>, std::function<void()>) { return buildMail(); };
    case DiroNativeProgram::orvonixMaps:
      return [this](const Gtk::Widget&, std::function<void()> back, std::function<void()> home) {
        return buildMaps(std::move(back), std::move(home));
      };
    default:
      // The empty function is the answer for "no page"; openNativeProgram tests for it before
      // making a holder, which would otherwise call it.
      return {};
  }
}

// The Boost program on a route (none: its tool menu), with the assistant's tool list except on
// the Zarizud route.
void RealDiroHome::openBoostRoute(std::optional<DiroNativeBoostRoute> route, bool ministry) {
  // The optional is tested before it is read, so no route at all counts as not Zarizud and ostrel
  // is true for the tool menu.
  const bool ostrel = !(route && *route == DiroNativeBoostRoute::zarizud);
  open(std::make_unique<ProgramPageHolder>(
      [this, route, ministry, ostrel](const Gtk::Widget&, std::function<void()> back, std::function<void()> home) {
        return std::make_unique<boost::DiroNativeBoost>(boost::DiroNativeBoostOptions{.onBack = std::move(back),
                                                                                      .onHome = std::move(home),
                                                                                      .initialRoute = route,
                                                                                      .ministry = ministry,
                                                                                      .ostrel = ostrel,
                                                                                      .adapters = connectedBoostAdapters()});
      }));
}

// The same call that "_openBoostRoute" with an empty argument ends in.
void RealDiroHome::openOstrelBoost() { openBoostRoute(std::nullopt, false); }

void RealDiroHome::openOstrelPaint() {
  // The fallback scope stands in for an absent id only; an id that is present but empty would be
  // passed on as it is.
  const std::string scope = setup_.session->uid().value_or("signed-out-local");
  open(std::make_unique<ProgramPageHolder>(
      [scope](const Gtk::Widget&, std::function<void()> back, std::function<void()> home) {
        return std::make_unique<paint::DiroOstrelPaintPage>(scope, std::move(back), std::move(home));
      }));
}

// Opened as a workspace page whose "back" goes to the home tab.
void RealDiroHome::openSystemSounds() {
  open(programs::diroSystemSoundsPage(connectedProfileAdapters(), [this] { showWorkspaceHome(); }),
       sound::DiroOsSoundRouteSettings{.name = programs::DiroSystemSoundsPage::kRouteName, .silent = true});
}

std::unique_ptr<Gtk::Widget> RealDiroHome::buildNativeOsHub() {
  // The hub's own actions remove its route wherever it is in its navigator (in a tab, removing
  // the tab's opening route shows the home instead).
  auto self = std::make_shared<Gtk::Widget*>(nullptr);
  desktop::DiroNativeOsHub::Options options;
  // The actions are needed in the options before the hub exists, so they share a cell that is
  // filled once the hub is built. Until then they do nothing.
  options.onBack = [self] {
    if (*self) desktop::DiroNativeOsHub::removeCurrentRoute(**self);
  };
  options.onHome = [self] {
    if (!*self) return;
    // Looked up before the route is removed, because afterwards the hub may no longer be in the
    // navigator and could not lead to it.
    ui::Navigator* navigator = ui::Navigator::maybeOf(**self);
    desktop::DiroNativeOsHub::removeCurrentRoute(**self);
    if (navigator) popToFirst(*navigator);
  };

  // Without the online community there is no direct page, and the loop below may then give this
  // program a framed builder from a registry.
  if (community_ && community_->online) {
    options.nativePages[DiroNativeProgram::kaeloOnline] = [online = community_->online](const Gtk::Widget&) {
      return std::make_unique<messenger::DiroLiteKaeloOnline>(messenger::DiroSocialInitialData::empty(),
                                                              messenger::DiroSocialSection::home, online);
    };
  }
  // Runs when the hub asks for the page, so the university gets its service according to who is
  // signed in then, not when the hub was made.
  options.nativePages[DiroNativeProgram::university] = [this](const Gtk::Widget&) { return buildUniversity(); };
  options.nativePages[DiroNativeProgram::news] = [this](const Gtk::Widget&) { return buildConnectedNews(); };

  const programs::DiroCanonicalProfileAdapters profileAdapters = connectedProfileAdapters();
  std::map<std::string, programs::DiroCanonicalProfileBuilder> profiles =
      programs::DiroCanonicalProfileRegistry::byId(profileAdapters);
  // The hub prefers a framed builder to a direct one, so a program the home builds directly
  // (the connected news, the university) gets no framed builder that would hide it.
  for (const DiroNativeProgramInfo& info : nativePrograms()) {
    if (options.nativePages.contains(info.program)) continue;
    const std::string id(info.id);
    // Personal programs come before profile programs, the same order as in programBuilderOf. A
    // program found in neither gets no entry from this loop.
    if (const programs::DiroPersonalProgramBuilder* personal = programs::diroPersonalProgramBuilder(id)) {
      options.programBuilders[info.program] = *personal;
    } else if (auto found = profiles.find(id); found != profiles.end()) {
      options.programBuilders[info.program] = found->second;
    }
  }
  // Assignment replaces what the loop may have stored, so the profile and the calendar, for
  // example, get the home's own pages even if a registry offers them too.
  for (DiroNativeProgram program : {DiroNativeProgram::mail, DiroNativeProgram::profile, DiroNativeProgram::calendar,
                                    DiroNativeProgram::doorways, DiroNativeProgram::orvonixMaps}) {
    options.programBuilders[program] = programBuilderOf(program);
  }
  std::map<DiroNativeInputProgram, boost::DiroNativeBoostMissionInputRegistry::Builder> inputs =
      boost::DiroNativeBoostMissionInputRegistry::typed(connectedBoostAdapters());
  for (DiroNativeProgram program : {DiroNativeProgram::boost, DiroNativeProgram::ministry,
                                    DiroNativeProgram::missionary, DiroNativeProgram::vuzuviza}) {
    // This also replaces entries from the loop. In the hub the input registry therefore wins for
    // these four, while programBuilderOf tries the personal and profile programs first.
    options.programBuilders[program] = inputs.at(*inputProgramOf(program));
  }

  auto hub = std::make_unique<desktop::DiroNativeOsHub>(std::move(options));
  *self = hub.get();
  // Returning hands over ownership without moving the widget itself, so the address stored in the
  // cell stays right.
  return hub;
}

}  // namespace diro::shell
