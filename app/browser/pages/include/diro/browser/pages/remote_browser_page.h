#pragma once

// DiroRemoteBrowserPage: the "Dodure" browser screen. It drives one remote browser session of
// an OstrelBrowserController in the general mode and shows the page the service renders as a
// streamed picture: the address bar, the navigation row, status lines, the page itself (taps,
// long presses, drags, the wheel and keys go to the remote page), a typing bar for page text,
// bookmarks, the choice between the cloud service and a paired desktop host, the Dodure panel
// of proposed websites and, with a binding, the job-application assistant. The screen belongs
// to one account for its whole life: once another user is signed in, the session ends and the
// screen says "Account changed. Close the browser and sign in again.".
//
// With an OAuth hand-off the screen opens the authorization address, keeps the address bar
// read-only and hands the callback the session receives to its caller, once.
//
//   auto page = std::make_unique<DiroRemoteBrowserPage>(auth, uid, DiroRemoteBrowserPageOptions{
//       .startAddress = "https://pay.example.com/link/42"});

#include <diro/accounts/browser_host_profile.h>
#include <diro/accounts/browser_oauth_handoff.h>
#include <diro/accounts/diro_auth_controller.h>
#include <diro/browser/ostrel_browser_controller.h>
#include <diro/browser/surfer_client.h>
#include <diro/devices/diro_ostrel_local_context.h>
#include <diro/jobs/jobs_service.h>
#include <diro/platform/preferences.h>
#include <diro/platform/timer.h>

#include <gtkmm/box.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::browser {

// The screen's settings (build settings by default).
struct DiroRemoteBrowserSettings {
  // The cloud browser service's https origin; empty: not configured, and a session without a
  // paired host is refused with "Secure browser service required".
  std::string serviceBase;
  // The Home action's address: a public search engine's start page with kp=1.
  std::string homePage;
  // The companion desktop host program's name, in the pairing sentences.
  std::string hostProgram;

  static DiroRemoteBrowserSettings build();
};

struct DiroRemoteBrowserDependencies {
  // The cloud service's transport; none: the controller's own (signed with the device key).
  std::function<std::shared_ptr<OstrelBrowserTransport>()> cloudTransport;
  // The paired host's transport; none: a DiroMacBrowserTransport that trusts only the profile.
  std::function<std::shared_ptr<OstrelBrowserTransport>(const accounts::DiroBrowserHostProfile& profile)>
      hostTransport;
  // Bookmarks and the paired host; the application's store when null.
  platform::PreferenceStore* preferences = nullptr;
  // The screen's timers (scroll flush, long press, Dodure's wait for a page) and the session's;
  // the system clock when null.
  platform::Clock* clock = nullptr;
  // Dodure's discovery client (its log takes the screen's "DIRO_SURFER" lines too).
  SurferClientDependencies surfer;
  // Where Dodure's history lives; the platform's data home when empty.
  std::filesystem::path surferDataHome;
  devices::OstrelLocalContext::Dependencies localContext;
};

struct DiroRemoteBrowserPageOptions {
  // Opened once the screen is first drawn; with an OAuth hand-off, the authorization address.
  std::optional<std::string> startAddress;
  std::optional<accounts::DiroBrowserOAuthRedirect> oauthRedirect;
  // Called once with the authorization callback of an OAuth session.
  std::function<void(const accounts::DiroBrowserOAuthCallback& callback)> oauthCompletion;
  // The application assistant's binding (its owner and whether that owner is current); enables
  // "Fill application".
  std::optional<jobs::DiroJobsService> applicationAssist;
  DiroRemoteBrowserSettings settings = DiroRemoteBrowserSettings::build();
  DiroRemoteBrowserDependencies dependencies;
};

class DiroRemoteBrowserPage : public Gtk::Box {
 public:
  // `accountScope`: the user id the screen belongs to.
  DiroRemoteBrowserPage(std::shared_ptr<accounts::DiroAuthController> auth, std::string accountScope,
                        DiroRemoteBrowserPageOptions options = {});
  ~DiroRemoteBrowserPage() override;

  // What the screen holds now.
  OstrelBrowserController* controller() const;
  const std::optional<std::string>& pageError() const;
  const std::vector<std::string>& bookmarks() const;
  bool connecting() const;
  bool fullScreen() const;
  const std::optional<std::string>& surferMessage() const;

  class State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace diro::browser
