#pragma once

// The state of one run, shared by the run's own steps and its workers.

#include <diro/coordinator/riduzoviv_client.h>

#include <string>
#include <vector>

namespace diro::coordinator {

struct RiduzovivClient::Run {
  std::string reportId;
  std::string journal;
  RiduzovivProgress onProgress;
  std::vector<std::string> available;
  platform::OrderedJson plan;
  // The plan's operations, checked, in plan order; workers take the next one in turn.
  std::vector<platform::OrderedJson> calls;
  std::size_t nextCall = 0;
  std::size_t finishedCalls = 0;
  // In finishing order until every worker is done.
  std::vector<Contribution> contributions;

  std::string key(const std::string& suffix) const { return reportId + "/" + suffix; }
  platform::OrderedJson requestOf(const char* phase) const {
    platform::OrderedJson request = platform::OrderedJson::object();
    request["phase"] = phase;
    request["reportId"] = reportId;
    return request;
  }
};

namespace detail {
inline constexpr const char* kNoUsableContribution =
    "This resource did not return a usable contribution. Its outcome is not treated as success.";
}  // namespace detail

}  // namespace diro::coordinator
