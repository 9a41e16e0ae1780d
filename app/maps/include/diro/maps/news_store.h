#pragma once

// The news page's edition: the saved (or packaged first-run) edition at once, then a newer one
// from the news endpoint, kept for offline reading; every story leaves 72 hours after its
// publication, and listeners hear when one does.
//
//   DiroNewsStore store;
//   auto listening = store.addListener([&] { show(store.edition()); });
//   lifetime_.spawn(store.load(), "Loading the news");

#include <diro/maps/news_records.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/http.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/preferences.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::maps {

struct DiroNewsStoreDependencies {
  // The hosted chat service's "/news/edition".
  std::string endpoint = defaultEndpoint();
  // A client for one fetch with these options, dropped afterwards; none: a new platform client.
  std::function<std::shared_ptr<platform::HttpClient>(const platform::HttpClientOptions&)> httpClientFactory;
  // None: the application's store.
  platform::PreferenceStore* preferences = nullptr;
  // The packaged first-run edition; none: the asset bundle's.
  std::function<platform::Task<std::string>()> readFirstRunEdition;
  // The saved edition's text, none when nothing is saved; none: read from the preference
  // store's file on a worker, so that a slow disk holds up no frame.
  std::function<platform::Task<std::optional<std::string>>()> readSavedEdition;
  platform::Clock* clock = nullptr;

  static std::string defaultEndpoint();
};

class DiroNewsStore : public platform::ChangeNotifier {
 public:
  using Dependencies = DiroNewsStoreDependencies;
  static constexpr const char* kSavedEditionKey = "orvonix_times_edition_v1";
  static constexpr const char* kFirstRunAsset = "assets/news/initial-edition.json";
  static constexpr std::size_t kLargestEdition = 1024 * 1024;
  // Opening a connection to the news endpoint.
  static constexpr platform::Milliseconds kConnectionLimit{10000};
  // Reading the saved (or else the packaged first-run) edition.
  static constexpr platform::Milliseconds kStorageLimit{5000};

  explicit DiroNewsStore(Dependencies dependencies = {});
  ~DiroNewsStore() override;

  // Once per store: the saved edition, then a refresh. Later calls join the first.
  platform::Task<void> load();
  // Joins the refresh in flight or starts one; completes at once on a disposed store.
  platform::Task<void> refresh();

  // The stored edition restricted to the stories visible now.
  std::optional<DiroNewsEdition> edition() const;
  const std::optional<std::string>& status() const { return status_; }
  bool refreshing() const { return refreshing_; }

  platform::ListenerId addListener(std::function<void()> listener) override;
  void removeListener(platform::ListenerId id) override;
  // Cancels the expiry timer; pending work finishes without effect.
  void dispose();

 private:
  platform::Task<bool> runLoad();
  platform::Task<bool> runRefresh();
  platform::Task<std::string> fetch(platform::CancellationToken cancel);
  DiroNewsEdition parse(const std::string& text) const;
  platform::UtcTime now() const;
  platform::Clock& clock() const;
  platform::PreferenceStore& preferences() const;
  void changed();
  void scheduleExpiry();

  Dependencies dependencies_;
  std::optional<DiroNewsEdition> stored_;
  std::optional<std::string> status_;
  bool refreshing_ = false;
  bool disposed_ = false;
  std::size_t listenerCount_ = 0;
  platform::SharedPending<bool> loading_;
  bool loadStarted_ = false;
  platform::SharedPending<bool> refreshWork_;
  platform::TimerHandle expiry_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::maps
