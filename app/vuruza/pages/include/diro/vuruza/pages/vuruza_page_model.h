#pragma once

// What the Vuruza page shows and does, without the toolkit: the mode, the issue, the tab and
// the page's own flags and sentence; the discoveries it starts (only the newest one's answer
// applies, and none while the application is away), the store writes it runs one at a time,
// the commit's checks, and the collections of the four tabs. Every step re-checks the account
// the page was opened for after every wait.
//
//   VuruzaPageModel model({.store = store, .recommend = session->recommendCallback(),
//                          .owned = [&] { return auth.uid() == uid; }, .auth = &auth});
//   model.load();

#include <diro/platform/change_notifier.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/signal.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/vuruza/vuruza_session.h>
#include <diro/vuruza/vuruza_store.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::vuruza {

inline constexpr const char* kVuruzaStoreUnreadable =
    "Your saved experiences could not be opened. Nothing has been overwritten.";
inline constexpr const char* kVuruzaDiscoveryFailed =
    "Discovery is unavailable right now. Your saved experiences are still here.";
inline constexpr const char* kVuruzaNothingFound =
    "No verified experiences were found. Try a wider area or different interests.";
inline constexpr const char* kVuruzaTellSwitch = "Tell Switch It Up what happened.";
inline constexpr const char* kVuruzaSaveFailed =
    "Could not save this change. Your calendar may be full or storage unavailable. Please retry.";
inline constexpr const char* kVuruzaPastTime = "Choose a future appointment time.";
inline constexpr const char* kVuruzaSignInAgain = "Sign in again to open your experiences.";

enum class VuruzaTab { discover = 0, consider = 1, commit = 2, memories = 3 };

class VuruzaPageModel : public platform::ChangeNotifier {
 public:
  struct Options {
    std::shared_ptr<VuruzaStore> store;
    VuruzaDiscover recommend;
    // True while the account the page was opened for is signed in.
    std::function<bool()> owned;
    // The account object; every notification re-checks `owned`.
    platform::Listenable* auth = nullptr;
    // The session, when there is one: its notifications rebuild the page.
    platform::Listenable* session = nullptr;
    std::function<bool()> sessionRefreshing;
    std::function<std::optional<std::string>()> sessionMessage;
    // Now, for the commit's checks (the system clock when none).
    const platform::Clock* clock = nullptr;
  };

  explicit VuruzaPageModel(Options options);
  ~VuruzaPageModel() override;
  void close();

  const VuruzaStore& store() const { return *store_; }
  bool owned() const { return owned_ && owned_(); }
  bool loaded() const { return loaded_; }
  bool refreshing() const { return refreshing_; }
  bool saving() const { return saving_; }
  // Refreshing, or the session refreshes the suggestions of the mode "discover".
  bool busy() const;
  const std::optional<std::string>& message() const { return message_; }
  // The page's sentence, else the session's.
  std::optional<std::string> statusText() const;

  VuruzaTab tab() const { return tab_; }
  void selectTab(VuruzaTab tab);
  const std::string& mode() const { return mode_; }
  void selectMode(std::string mode);
  const std::string& issueKind() const { return issueKind_; }
  void selectIssueKind(std::string kind);
  platform::TextEditingController& issue() { return issue_; }

  // The Discover tab's list: the mode's suggestions without the saved ones.
  std::vector<VuruzaExperience> visibleSuggestions();
  // The records of a tab, filtered and sorted; the Discover tab has none.
  const std::vector<VuruzaRecord>& collectionFor(VuruzaTab tab);

  void load();
  void refresh();
  void invalidate();
  void consider(VuruzaExperience experience);
  // The moment the pickers start from: the departure when it lies ahead (and before the
  // year five years on), else this time tomorrow.
  VuruzaDateTime proposedMoment(const VuruzaExperience& experience) const;
  // Whether a commit may start now (no write running, the account unchanged).
  bool mayCommit() const { return !saving_ && owned(); }
  // The picked appointment, confirmed: refused in the past, else committed (Commit tab after).
  platform::Task<void> commitAt(VuruzaExperience experience, VuruzaDateTime appointment);
  // Whether `appointment` lies before now (then the sentence is set and nothing happens).
  bool refusePast(const VuruzaDateTime& appointment);
  platform::Task<void> saveNotes(std::string id, std::string text, bool finish);
  platform::Task<void> savePreferences(VuruzaPreferences preferences);
  // The application came to the foreground (true) or left it.
  void lifecycleChanged(bool resumed);
  std::optional<bool> resumed() const { return resumed_; }

 private:
  platform::Task<void> runLoad();
  platform::Task<void> runRefresh();
  platform::Task<void> runSave(std::function<platform::Task<void>()> action);
  void identityChanged();
  // The ticket first, and the model only while it holds: a load that ends after the page closed
  // resumes with a model that is gone.
  static bool current(const platform::LifetimeTicket& ticket, const VuruzaPageModel* model) {
    return ticket.holds() && model->owned();
  }
  void prepareProjection();
  void changed() { notifyListeners(); }

  std::shared_ptr<VuruzaStore> store_;
  VuruzaDiscover recommend_;
  std::function<bool()> owned_;
  std::function<bool()> sessionRefreshing_;
  std::function<std::optional<std::string>()> sessionMessage_;
  const platform::Clock* clock_;

  VuruzaTab tab_ = VuruzaTab::discover;
  std::string mode_ = "discover";
  std::string issueKind_ = "event";
  platform::TextEditingController issue_;
  std::string issueSeen_;
  bool loaded_ = false;
  bool loading_ = false;
  bool refreshing_ = false;
  bool saving_ = false;
  std::optional<std::string> message_;
  std::vector<VuruzaExperience> results_;
  std::uint64_t generation_ = 0;
  std::optional<bool> resumed_;

  // The records as last copied from the store, and what was derived from them.
  std::vector<VuruzaRecord> records_;
  bool projected_ = false;
  std::optional<std::vector<std::string>> savedIds_;
  std::optional<VuruzaTab> collectionTab_;
  std::vector<VuruzaRecord> collection_;

  platform::Subscription authChanges_;
  platform::Subscription sessionChanges_;
  platform::Subscription issueChanges_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::vuruza
