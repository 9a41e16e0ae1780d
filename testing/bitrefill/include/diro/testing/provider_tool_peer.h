#pragma once

// The tool protocol's own Streamable HTTP server (npm package @modelcontextprotocol/sdk, which
// scripts/setup.sh installs) with two tools, "search-products" (a JSON text) and
// "get-balances" (a compact table), on a free loopback port: the real peer the provider
// client's tool calls are checked against. FakeBitrefillProvider::forwardToolsTo() puts it
// behind the fake's /mcp.
//
//   ProviderToolPeer peer;                        // StateError when it cannot start
//   provider.forwardToolsTo(peer.port(), /*eventStream=*/true);

#include <diro/platform/child_process.h>
#include <diro/testing/temporary_directory.h>

#include <cstdint>
#include <filesystem>
#include <memory>

namespace diro::testing {

class ProviderToolPeer {
 public:
  ProviderToolPeer();
  ~ProviderToolPeer();
  ProviderToolPeer(const ProviderToolPeer&) = delete;
  ProviderToolPeer& operator=(const ProviderToolPeer&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  std::filesystem::path script_;
  std::unique_ptr<diro::platform::ChildProcess> child_;
  std::uint16_t port_ = 0;
};

}  // namespace diro::testing
