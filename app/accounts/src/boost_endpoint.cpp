#include <diro/accounts/boost_endpoint.h>

#include <array>

namespace diro::accounts {
namespace {

struct EndpointPath {
  DiroBoostEndpoint endpoint;
  std::string_view path;
};
constexpr std::array<EndpointPath, 12> kPaths = {{
    {DiroBoostEndpoint::stressManagement, "/boost/tension"},
    {DiroBoostEndpoint::raruz, "/boost/raruz"},
    {DiroBoostEndpoint::davoDazi, "/boost/davodazi"},
    {DiroBoostEndpoint::action, "/boost/action"},
    {DiroBoostEndpoint::zarizud, "/boost/zarizud"},
    {DiroBoostEndpoint::simulator, "/boost/simulator"},
    {DiroBoostEndpoint::problemSolving, "/boost/reverser"},
    {DiroBoostEndpoint::truthDetector, "/boost/truth"},
    {DiroBoostEndpoint::deepThinking, "/boost/deepthinking"},
    {DiroBoostEndpoint::priority, "/boost/prioritization"},
    {DiroBoostEndpoint::boost3d, "/boost/quantum3d"},
    {DiroBoostEndpoint::ministry3d, "/boost/ministry3d"},
}};

}  // namespace

const std::vector<DiroBoostEndpoint>& diroBoostEndpoints() {
  static const std::vector<DiroBoostEndpoint> endpoints = [] {
    std::vector<DiroBoostEndpoint> all;
    for (const EndpointPath& entry : kPaths) all.push_back(entry.endpoint);
    return all;
  }();
  return endpoints;
}

std::string_view diroBoostEndpointPath(DiroBoostEndpoint endpoint) {
  for (const EndpointPath& entry : kPaths) {
    if (entry.endpoint == endpoint) return entry.path;
  }
  return {};
}

}  // namespace diro::accounts
