#pragma once

// RiduzovivStore: everything Riduzoviv keeps for one account, in one private JSON file under
// $HOME/.local/share/diro/riduzoviv/ named by the SHA-256 of the user id: the journal draft,
// the finished reports (newest first), the id of the report being run and the receipt journal.
// The file is rewritten whole on every change, one write of a file at a time across every
// store of the process, and a store that has not seen the file's latest text is refused rather
// than allowed to overwrite it.
//
//   auto store = RiduzovivStore::onDevice(uid);
//   co_await store->load();
//   co_await store->checkpoint(reportId + "/@createdAt", formatIsoUtc(now));

#include <diro/platform/json.h>
#include <diro/platform/process.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::coordinator {

// The receipt journal: key -> value, both texts.
using RiduzovivOperations = std::map<std::string, std::string>;

struct RiduzovivStoreDependencies {
  // Nothing: the system clock. Names the temporary file of each write.
  platform::Clock* clock = nullptr;
  // Where "chmod" is found; nothing: /usr/bin only. Must outlive the store.
  const platform::ToolResolver* tools = nullptr;
};

class RiduzovivStore : public std::enable_shared_from_this<RiduzovivStore> {
 public:
  static constexpr std::uintmax_t kMaxFileBytes = 64000000;

  // The store of `uid`; StateError "Riduzoviv storage is unavailable." without an absolute
  // HOME or with an empty user id. Reads nothing yet.
  static std::shared_ptr<RiduzovivStore> onDevice(std::string uid,
                                                  RiduzovivStoreDependencies dependencies = {});

  // Loads the file once; concurrent and later callers share that load, and a failed load
  // stays failed for this store. Waits for the file's queued writes first; never writes.
  platform::Task<void> load();
  // Writes the whole file with these values and the current receipts; answers once the file
  // is in place, and only then takes the values over.
  platform::Task<void> save(std::string draft, std::vector<platform::OrderedJson> reports,
                            std::optional<std::string> pending = std::nullopt);
  // Sets the receipt at once, then saves with the current draft, reports and pending id.
  platform::Task<void> checkpoint(std::string key, std::string value);

  const std::string& owner() const { return owner_; }
  const std::filesystem::path& file() const { return file_; }
  bool loaded() const { return loaded_; }
  const std::string& draft() const { return draft_; }
  // Report objects whose members are all texts (id, text, createdAt, topics, ...).
  const std::vector<platform::OrderedJson>& reports() const { return reports_; }
  const std::optional<std::string>& pendingId() const { return pendingId_; }
  // The page forgets the pending run when the journal is edited; the next save writes it.
  void setPendingId(std::optional<std::string> pending) { pendingId_ = std::move(pending); }
  // The one receipt map of this store's whole life: a load clears and refills it, so whoever
  // holds it sees current entries.
  const std::shared_ptr<RiduzovivOperations>& operations() const { return operations_; }

  struct Private {
    explicit Private() = default;
  };
  RiduzovivStore(Private, std::string owner, std::filesystem::path file,
                 RiduzovivStoreDependencies dependencies);

 private:
  platform::Task<bool> loadFromFile();
  platform::Task<void> write(std::string content);
  platform::Task<void> runChmod(const char* mode, const std::filesystem::path& path) const;

  std::string owner_;
  std::filesystem::path file_;
  platform::Clock* clock_;
  const platform::ToolResolver* tools_;
  std::string draft_;
  std::vector<platform::OrderedJson> reports_;
  std::optional<std::string> pendingId_;
  std::shared_ptr<RiduzovivOperations> operations_;
  bool loaded_ = false;
  std::exception_ptr loadFailure_;
  // The file's text as this store last read or wrote it; nothing when there was no file.
  std::optional<std::string> lastSeen_;
  platform::SharedPending<bool> loading_;
};

}  // namespace diro::coordinator
