#include <diro/testing/provider_tool_peer.h>

#include <diro/testing/node_runtime.h>

#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/process.h>

#include <unistd.h>

#include <string>

namespace diro::testing {

ProviderToolPeer::ProviderToolPeer() {
  const std::filesystem::path packages = DIRO_PROVIDER_PEER_PACKAGES;
  if (!std::filesystem::exists(packages / "node_modules/@modelcontextprotocol/sdk")) {
    throw StateError("The tool protocol peer is not installed in " + packages.string() +
                     "; run scripts/setup.sh.");
  }
  std::filesystem::path node;
  try {
    node = nodeRuntime();
  } catch (const std::runtime_error& error) {
    throw StateError(error.what());
  }
  // The server resolves its packages beside itself, so a copy of it runs from there.
  script_ = packages / ("server-" + std::to_string(::getpid()) + ".mjs");
  std::filesystem::copy_file(DIRO_PROVIDER_PEER_SERVER, script_,
                             std::filesystem::copy_options::overwrite_existing);
  // Output may arrive after the constructor returned: the callbacks own what they write to.
  auto firstLine = std::make_shared<std::string>();
  auto errors = std::make_shared<std::string>();
  diro::platform::ChildProcessOptions options;
  options.inheritEnvironment = true;
  options.onOutputLine = [firstLine](std::string line) {
    if (firstLine->empty()) *firstLine = std::move(line);
  };
  options.onErrorLine = [errors](std::string line) { *errors += line + "\n"; };
  child_ = diro::platform::ChildProcess::start(node, {script_.string()}, options);
  diro::platform::pumpMainLoopUntil([&] { return !firstLine->empty() || !child_->running(); },
                                    std::chrono::milliseconds(20000));
  if (firstLine->empty()) throw StateError("The tool protocol peer did not start: " + *errors);
  port_ = static_cast<std::uint16_t>(std::stoi(*firstLine));
}

ProviderToolPeer::~ProviderToolPeer() {
  child_.reset();
  std::error_code ignored;
  std::filesystem::remove(script_, ignored);
}

}  // namespace diro::testing
