#pragma once

// The records of saved job searches: one search with its filters, listings, next-page cursor
// and company reports (DiroSavedJobSearch), one company report as the backend function
// "researchDiroCompany" returns it (DiroCompanyResearch), and the per-account store of saved
// searches in the preference store (DiroJobsHistory).

#include <diro/jobs/jobs_service.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/json.h>
#include <diro/platform/preferences.h>
#include <diro/platform/task.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace diro::jobs {

struct DiroCompanyResearch {
  struct Source {
    std::string title;
    std::string url;
  };
  struct Section {
    std::string heading;
    std::string body;
    std::vector<Source> sources;
  };
  struct Contact {
    std::string name, role, phone, email, sourceUrl;
  };

  std::string companyName;
  platform::UtcTime researchedAt;
  std::vector<Section> sections;   // at most 12
  std::vector<Contact> contacts;   // at most 40
  std::vector<std::string> limitations;

  // A fresh reply or a stored report; FormatError with the sentence of what is wrong.
  static DiroCompanyResearch fromMap(const platform::Json& map);
  platform::OrderedJson toMap() const;
};

struct DiroSavedJobSearch {
  std::string id;  // microseconds since the epoch when the first page arrived, in decimal
  platform::UtcTime createdAt;
  platform::Json filters;  // "zip", "keywords", "radiusMiles", "employmentType", "remoteOnly"
  std::vector<DiroJob> jobs;
  std::string cursor;
  std::map<std::string, platform::Json> reports;  // job id -> company report map

  DiroSavedJobSearch withResults(std::vector<DiroJob> jobs, std::string cursor) const;
  DiroSavedJobSearch withReport(const std::string& jobId, platform::Json report) const;

  platform::OrderedJson toMap() const;
  // FormatError "Unreadable saved search." (or a listing's or date's own error).
  static DiroSavedJobSearch fromMap(const platform::Json& map);
};

class DiroJobsHistory {
 public:
  using StoreSource = std::function<platform::PreferenceStore&()>;

  // The history of account `uid`, probed with `isCurrent`; the store is the application's
  // unless another is given.
  DiroJobsHistory(const std::string& uid, std::function<bool()> isCurrent, StoreSource store = {});

  // "diro_jobs_history_v1_" + lower-case hex SHA-256 of the account id + "_".
  const std::string& prefix() const { return prefix_; }

  // StateError "Unable to save this search on the phone." when the write did not land (the
  // previous entry stays as it was); "Account changed. Open Jobs again." when the account moved.
  platform::Task<void> save(DiroSavedJobSearch search) const;
  // Every saved search of the account, newest first; one damaged entry fails the whole load.
  platform::Task<std::vector<DiroSavedJobSearch>> load() const;

 private:
  void check() const;

  std::string prefix_;
  std::function<bool()> isCurrent_;
  StoreSource store_;
};

}  // namespace diro::jobs
