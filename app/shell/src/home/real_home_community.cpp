// The community openers, the assistant's system routes and the lite desktop.

#include <diro/shell/real_home.h>

#include <diro/desktop/native_ostrel_route.h>
#include <diro/desktop/pages/lite_desktop.h>
#include <diro/desktop/pages/native_ostrel_core.h>
#include <diro/messenger/pages/social_hub.h>
#include <diro/messenger/pages/social_navigator.h>
#include <diro/messenger/social_navigation.h>
#include <diro/messenger/social_records.h>
#include <diro/ui/navigator.h>

#include <optional>
#include <string_view>

namespace diro::shell {

namespace {

using Kind = DiroRealHomeTarget::Kind;

// The value of "<key>: <value>", or "" when the argument is not of that key.
std::string_view argumentValue(std::string_view argument, std::string_view key) {
  // The bound counts the key, the colon and space, and at least one character of value. With key
  // "section" and argument "section: home" the sizes are 13 and 9, so the text from index 9,
  // "home", is returned. An argument that ends right after the separator counts as having no
  // value.
  if (argument.size() <= key.size() + 2 || !argument.starts_with(key) || argument.substr(key.size(), 2) != ": ") return {};
  return argument.substr(key.size() + 2);
}

// Turns the text in a target back into its enum member by comparing it with the name messenger
// gives each one. The match is exact, case included, and the first member in array order wins.
template <class Enum, std::size_t N>
std::optional<Enum> memberNamed(const std::array<Enum, N>& members, std::string_view wanted) {
  for (Enum member : members) {
    if (messenger::name(member) == wanted) return member;
  }
  return std::nullopt;
}

}  // namespace

// Returns true once the target has been opened here and false when it belongs to another group.
// openTarget relies on that answer to go on to its next group, so a new branch must not return
// true without opening something.
bool RealDiroHome::openCommunityTarget(const DiroRealHomeTarget& target) {
  if (target.kind == Kind::page && target.name == "DiroLiteKaeloOnline") {
    const std::optional<messenger::DiroSocialSection> section =
        memberNamed(messenger::kDiroSocialSections, argumentValue(target.argument, "section"));
    // The per-user clients have to be connected before community_->online is read for the page.
    connectPerUserClients();
    // A missing or unknown section falls back to the home section, so the target still opens a
    // page.
    open(std::make_unique<messenger::DiroLiteKaeloOnline>(messenger::DiroSocialInitialData::empty(),
                                                          section.value_or(messenger::DiroSocialSection::home),
                                                          community_->online));
    return true;
  }
  if (target.kind != Kind::opener) return false;
  if (target.name == "_openKaeloOnline") {
    openKaeloOnline();
  } else if (target.name == "_openOnlineDestination") {
    openOnlineDestination(std::string(argumentValue(target.argument, "destination")));
  } else if (target.name == "_openNativeOstrelSystemRoute") {
    openNativeOstrelSystemRoute(std::string(argumentValue(target.argument, "route")));
  } else if (target.name == "_openDesktop") {
    openDesktop();
  } else {
    return false;
  }
  return true;
}

void RealDiroHome::openKaeloOnline() {
  connectPerUserClients();
  open(std::make_unique<messenger::DiroLiteKaeloOnline>(messenger::DiroSocialInitialData::empty(),
                                                        messenger::DiroSocialSection::home, community_->online));
}

// A name that is no community page opens the community's home instead.
void RealDiroHome::openOnlineDestination(const std::string& destination) {
  // The fallback connects the clients itself, so this path connects them only when a page was
  // matched.
  const std::optional<messenger::DiroSocialDestination> page = memberNamed(messenger::kDiroSocialDestinations, destination);
  if (!page) return openKaeloOnline();
  connectPerUserClients();
  open(community_->online->page(*page));
}

// A route that is not one of the assistant's opens its route list.
void RealDiroHome::openNativeOstrelSystemRoute(const std::string& route) {
  // The page pops itself off the navigator it is in; it is alive while it asks.
  auto shown = std::make_shared<Gtk::Widget*>(nullptr);
  // The close callback is needed to build the page, before there is a pointer to it. It therefore
  // shares a cell that starts as null and is filled right after construction, and a close that
  // comes before that does nothing.
  auto page = std::make_unique<desktop::DiroNativeOstrelCore>(desktop::DiroNativeOstrelCore::Options{
      .platform = kPlatformLabel,
      .bridgeLabel = kBridgeLabel,
      .efficiencyMode = ostrelChillMode_,
      .onOpenDiagnostics = [] {},
      .onClose =
          [shown] {
            if (!*shown) return;
            if (ui::Navigator* navigator = ui::Navigator::maybeOf(**shown)) navigator->maybePop();
          },
      .initialRoute = desktop::nativeOstrelRouteNamed(route)});
  *shown = page.get();
  // The cell was filled from page.get() first, because page is null after this move.
  open(std::move(page));
}

void RealDiroHome::openDesktop() { open(desktop()); }

std::unique_ptr<Gtk::Widget> RealDiroHome::desktop() {
  return std::make_unique<desktop::DiroLiteDesktop>(liteDesktopOptions());
}

}  // namespace diro::shell
