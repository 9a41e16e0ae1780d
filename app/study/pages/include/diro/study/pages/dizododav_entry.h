#pragma once

// DizododavEntry: what the shell opens for the Bible study workspace. Its whole content is the
// Divizivir page; it owns, while it is open, the study library client and the study-time
// tracker of the current owner, forwards the page's interactions to the tracker while the
// application is in the foreground, and hands the page the services that need the library or
// the tracker as plain functions. It also holds the resource browser, a sheet that lists the
// published study modules and downloads the one the user picks.

#include <diro/platform/lifetime.h>
#include <diro/platform/preferences.h>
#include <diro/platform/timer.h>
#include <diro/study/dizododav_library.h>
#include <diro/study/dizododav_progress.h>
#include <diro/study/pages/dizododav_page.h>
#include <diro/study/pages/dizododav_services.h>
#include <diro/ui/app_lifecycle.h>

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::study::pages {

struct DizododavEntrySetup {
  OwnerIdProvider ownerIdProvider;
  IdTokenProvider idTokenProvider;
  std::shared_ptr<accounts::DiroAuthController> authController;
  LocalContextSelector localContextSelector;
  LivingChatOpener livingChatOpener;
  // Told each time the entry's tracker changes (nothing: none).
  std::function<void(std::shared_ptr<DizododavProgress>)> progressCallback;

  // Where the study library is and where the entry keeps its settings; the application's
  // defaults when left empty.
  DizododavLibrary::Setup library;
  RepositoryLoader repository;
  platform::PreferenceStore* preferences = nullptr;
  platform::Clock* clock = nullptr;
};

class DizododavEntry : public Gtk::Box {
 public:
  explicit DizododavEntry(DizododavEntrySetup setup);
  ~DizododavEntry() override;

  DizododavPage& page() { return *page_; }
  // The workspace's living-chat action: the shell's persona chat for `persona` with `text` in
  // its input (nothing when the shell gave no opener).
  void openLivingChat(const std::string& persona, const std::string& text) const {
    if (setup_.livingChatOpener) setup_.livingChatOpener(persona, text);
  }
  // The local personal-corpus context for a question, as the shell selects it.
  platform::Task<platform::Json> selectLocalContext(std::string question) const {
    return setup_.localContextSelector(std::move(question));
  }
  const std::shared_ptr<DizododavProgress>& tracker() const { return tracker_; }

 private:
  platform::PreferenceStore& preferences() const;
  void ownerChanged();
  platform::Task<void> openTracker(std::string owner, std::uint64_t generation);
  void setTracker(std::shared_ptr<DizododavProgress> tracker);
  void interaction();
  void lifecycleChanged(ui::AppLifecycleState state);
  platform::Task<std::vector<StudyModule>> chooseResource();

  DizododavEntrySetup setup_;
  std::shared_ptr<DizododavLibrary> library_;
  std::shared_ptr<DizododavProgress> tracker_;
  std::uint64_t generation_ = 0;
  std::optional<std::string> lastOwner_;
  ui::AppLifecycleState lifecycle_ = ui::AppLifecycleState::resumed;
  DizododavPage* page_ = nullptr;
  ui::AppLifecycle lifecycleSource_{*this};
  platform::Subscription lifecycleChanges_;
  platform::Subscription account_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::study::pages
