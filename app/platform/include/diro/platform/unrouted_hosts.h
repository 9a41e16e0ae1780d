#pragma once

// For tests that must reach nothing but their loopback fakes, whoever makes the client: while a
// watch is set, every HttpClient (made before or after it, the shared one too) refuses a host
// it has no route for (HttpFailure::notRouted), as setRefuseUnroutedHosts(true) does, and the
// watch hears the "host:port" of each refusal. A page that makes a client of its own, which
// no test configured, is refused as well, and the test learns which host it asked for.
//
//   std::vector<std::string> refused;
//   refuseUnroutedHostsInEveryClient([&](const std::string& host) { refused.push_back(host); });
//   ...
//   refuseUnroutedHostsInEveryClient({});   // each client's own setting again
//
// Main loop only, as the clients are.

#include <functional>
#include <string>

namespace diro::platform {

using UnroutedHostWatch = std::function<void(const std::string& hostPort)>;

// Sets the watch; an empty one ends the refusal of the clients that did not ask for it.
void refuseUnroutedHostsInEveryClient(UnroutedHostWatch watch);

}  // namespace diro::platform
