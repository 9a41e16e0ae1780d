#pragma once

// DiroJobsService: the job search client of one account. It checks a search, sends it to the
// backend function "searchDiroJobs", checks that the account is still the same once the reply
// is in, and turns the reply into one page of checked listings. The Jobs pages ask it whether
// its account is still current and call backend functions through it.
//
// diroJobsApplicationUri is the one rule by which every web address of Jobs is accepted.

#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::jobs {

// The normalised text of `value` when it is an https address on port 443 of a host with a dot
// and no user info, at most 4096 characters; nothing otherwise.
std::optional<std::string> diroJobsApplicationUri(const platform::Json& value);

struct DiroJob {
  std::string id;
  std::string title;
  std::string employer;
  std::string location;
  std::string description;
  std::string publisher;
  std::string salary;
  std::string posted;
  std::string employmentType;
  std::string applyUrl;         // normalised, accepted by diroJobsApplicationUri
  std::string employerWebsite;  // normalised, or empty
  bool remote = false;

  // FormatError "Invalid job listing." or "Invalid job information.".
  static DiroJob fromMap(const platform::Json& map);
  platform::OrderedJson toMap() const;

  bool operator==(const DiroJob&) const = default;
};

struct DiroJobsResult {
  std::vector<DiroJob> jobs;  // at most 10
  std::string cursor;
};

class DiroJobsService {
 public:
  using CallFunction = std::function<platform::Task<platform::Json>(std::string name, platform::Json data)>;
  using IsCurrent = std::function<bool()>;

  DiroJobsService(std::string uid, CallFunction callFunction, IsCurrent isCurrent);

  const std::string& uid() const { return uid_; }
  // True while the bound account is the signed-in one.
  bool isCurrent() const { return isCurrent_ && isCurrent_(); }
  platform::Task<platform::Json> callFunction(std::string name, platform::Json data) const;

  platform::Task<DiroJobsResult> search(std::string zip, std::string keywords, bool remoteOnly,
                                        int radiusMiles = 25, std::string employmentType = "",
                                        std::string cursor = "") const;

 private:
  std::string uid_;
  CallFunction callFunction_;
  IsCurrent isCurrent_;
};

}  // namespace diro::jobs
