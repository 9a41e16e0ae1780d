#pragma once

// The Portfolio: per account, one JSON archive in the preference store under
// "zu-vaderezuz.saved.v1." + SHA-256 of the user id, holding each saved asset as it was first
// saved together with its saved Summary and Formulas & Ratings reports.
//
// Every write reads the archive again, validates all of it, applies its change and stores it
// whole; writes of one key run one after another, process-wide, so concurrent saves and
// removes never lose each other's change. A write takes the caller's authorised check and asks
// it before and during the write, so nothing is written for an account that went away. An
// archive that does not decode is never replaced.
//
//   auto saved = co_await ZuVaderezuzSaved::open(uid);
//   auto write = saved->save(asset, "active", [&] { return stillShown && account->active(); });
//   co_await std::move(write);

#include <diro/finance/vav_everizire_dazore.h>
#include <diro/platform/json.h>
#include <diro/platform/preferences.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::finance {

using platform::OrderedJson;

// "<source>\0<id>" of an asset object (each the empty text when it is not a text).
std::string zuVaderezuzAssetId(const OrderedJson& asset);

// One saved Formulas & Ratings report: when it was saved and its bounded copy.
class ZuVaderezuzSavedFormula {
 public:
  // FormatError "Invalid saved formula assessment." unless `map` is exactly {savedAt, data}
  // with a strict UTC savedAt and a report that meets the saved rules.
  static ZuVaderezuzSavedFormula fromMap(const OrderedJson& map);
  OrderedJson toJson() const;

  const std::string& savedAt() const { return savedAt_; }
  const OrderedJson& data() const { return data_; }

 private:
  ZuVaderezuzSavedFormula(std::string savedAt, OrderedJson data)
      : savedAt_(std::move(savedAt)), data_(std::move(data)) {}
  std::string savedAt_;
  OrderedJson data_;
};

// One Portfolio entry.
class ZuVaderezuzSavedItem {
 public:
  static constexpr std::size_t kReportLimit = 20;

  // Validates one entry object (and every report in it); FormatError naming the rule.
  static ZuVaderezuzSavedItem fromMap(const OrderedJson& map);
  OrderedJson toJson() const;

  std::string id() const { return zuVaderezuzAssetId(asset_); }
  const OrderedJson& asset() const { return asset_; }
  const std::string& status() const { return status_; }
  const std::string& savedAt() const { return savedAt_; }
  const std::vector<VavEverizireDazore>& reports() const { return reports_; }
  const std::vector<ZuVaderezuzSavedFormula>& formulaReports() const { return formulaReports_; }

 private:
  ZuVaderezuzSavedItem() = default;
  OrderedJson asset_;
  std::string status_;
  std::string savedAt_;
  std::vector<VavEverizireDazore> reports_;
  std::vector<ZuVaderezuzSavedFormula> formulaReports_;
};

struct ZuVaderezuzSavedDependencies {
  // Nothing: PreferenceStore::shared(). It must outlive the store.
  platform::PreferenceStore* preferences = nullptr;
  // Nothing: the system clock; it dates new entries.
  platform::Clock* clock = nullptr;
};

class ZuVaderezuzSaved : public std::enable_shared_from_this<ZuVaderezuzSaved> {
 public:
  using AuthorisedCheck = std::function<bool()>;

  static constexpr std::size_t kArchiveBytes = 8'388'608;
  static constexpr std::size_t kEntryLimit = 500;
  static constexpr const char* kKeyPrefix = "zu-vaderezuz.saved.v1.";

  // StateError "Sign in to save assets." for a blank uid; the decoding errors of a stored
  // archive that does not validate.
  static platform::Task<std::shared_ptr<ZuVaderezuzSaved>> open(
      std::string uid, ZuVaderezuzSavedDependencies dependencies = {});
  // The preference key of `uid` (hashed exactly as given).
  static std::string keyFor(const std::string& uid);

  const std::string& uid() const { return uid_; }
  const std::string& key() const { return key_; }
  // The entries, the asset first saved most recently first.
  std::vector<ZuVaderezuzSavedItem> entries() const;

  // Adds a feed asset object with its feed status; an asset already saved keeps its entry
  // unchanged. The check is asked before the write starts and three times during it.
  platform::Task<void> save(OrderedJson asset, std::string status, AuthorisedCheck authorised);
  // Removes every entry of `assetId`. The first check is made now: StateError at once when it
  // fails.
  platform::Task<void> remove(std::string assetId, AuthorisedCheck authorised);

  // Public for make_shared only; use open().
  ZuVaderezuzSaved(std::string uid, ZuVaderezuzSavedDependencies dependencies);

 private:
  using Mutation = std::function<void(std::vector<ZuVaderezuzSavedItem>&)>;

  platform::Task<void> write(Mutation mutation, AuthorisedCheck authorised);
  static platform::Task<void> writeCycle(std::shared_ptr<ZuVaderezuzSaved> self, Mutation mutation,
                                         AuthorisedCheck authorised);

  std::string uid_;
  std::string key_;
  platform::PreferenceStore* preferences_;
  platform::Clock* clock_;
  std::vector<ZuVaderezuzSavedItem> entries_;
};

}  // namespace diro::finance
