/*
 * Converts a saved job search to and from its versioned map form and makes changed copies of it.
 * The with... methods leave the original untouched, so a holder of the old value sees no change.
 * Reading is all or nothing: one bad listing or report throws, and no partial search is returned.
 */
#include <diro/jobs/saved_job_search.h>

#include <diro/platform/errors.h>

namespace diro::jobs {
namespace {

using platform::Json;
using platform::OrderedJson;

[[noreturn]] void unreadable() { throw FormatError("Unreadable saved search."); }

}  // namespace

DiroSavedJobSearch DiroSavedJobSearch::withResults(std::vector<DiroJob> newJobs, std::string newCursor) const {
  DiroSavedJobSearch copy = *this;
  copy.jobs = std::move(newJobs);
  copy.cursor = std::move(newCursor);
  return copy;
}

// A report already held under `jobId` is replaced. The id is not checked against `jobs`.
DiroSavedJobSearch DiroSavedJobSearch::withReport(const std::string& jobId, Json report) const {
  DiroSavedJobSearch copy = *this;
  copy.reports[jobId] = std::move(report);
  return copy;
}

OrderedJson DiroSavedJobSearch::toMap() const {
  OrderedJson jobList = OrderedJson::array();
  for (const DiroJob& job : jobs) jobList.push_back(job.toMap());
  OrderedJson reportMap = OrderedJson::object();
  // Going through text converts the value from one JSON type to the other.
  for (const auto& [jobId, report] : reports) reportMap[jobId] = OrderedJson::parse(report.dump());
  return OrderedJson{{"version", 1},
                     {"id", id},
                     {"createdAt", platform::formatIsoUtc(createdAt)},
                     {"filters", OrderedJson::parse(filters.dump())},
                     {"jobs", std::move(jobList)},
                     {"cursor", cursor},
                     {"reports", std::move(reportMap)}};
}

DiroSavedJobSearch DiroSavedJobSearch::fromMap(const Json& map) {
  if (!map.is_object()) unreadable();
  auto version = map.find("version");
  auto id = map.find("id");
  auto filters = map.find("filters");
  auto jobs = map.find("jobs");
  auto cursor = map.find("cursor");
  // The number test keeps out the text "1", while 1.0 compares equal to 1 and passes.
  const bool versionOne = version != map.end() && version->is_number() && *version == 1;
  if (!versionOne || id == map.end() || !id->is_string() || filters == map.end() || !filters->is_object() ||
      jobs == map.end() || !jobs->is_array() || cursor == map.end() || !cursor->is_string()) {
    unreadable();
  }
  auto createdAt = map.find("createdAt");
  // Has its own message and comes after the shape check, so a map that also lacks an id reports
  // "Unreadable saved search." instead.
  if (createdAt == map.end() || !createdAt->is_string()) throw FormatError("Invalid date format.");

  DiroSavedJobSearch search;
  search.id = id->get<std::string>();
  search.createdAt = platform::parseIsoDateTime(createdAt->get<std::string>());
  search.filters = *filters;
  for (const Json& listing : *jobs) {
    if (!listing.is_object()) throw FormatError("Invalid job listing.");
    search.jobs.push_back(DiroJob::fromMap(listing));
  }
  search.cursor = cursor->get<std::string>();
  auto reports = map.find("reports");
  // Reports are the one optional member: absent or null leaves the map empty, but another
  // non-object value is refused.
  if (reports != map.end() && !reports->is_null()) {
    if (!reports->is_object()) unreadable();
    for (auto it = reports->begin(); it != reports->end(); ++it) {
      if (!it->is_object()) unreadable();
      search.reports[it.key()] = *it;
    }
  }
  return search;
}

}  // namespace diro::jobs
