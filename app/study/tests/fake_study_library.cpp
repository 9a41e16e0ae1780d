#include "fake_study_library.h"

#include <diro/platform/crypto.h>

namespace diro::study::testing {

using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using diro::testing::ScriptedResponse;
using platform::Json;

FakeStudyLibrary::FakeStudyLibrary()
    : backend_(std::make_unique<FakeFirebaseBackend>(diro::testing::FakeFirebaseHosts{.functionsHost = kFakeFunctionsHost})) {
  backend_->publicFunction("dizododavLibrary", [this](const FakeCallableRequest& call) {
    auto member = [&](const char* key) { return call.data.is_object() ? call.data.value(key, "") : std::string(); };
    const std::string action = member("action");
    if (action == "catalog") {
      return FakeFirebaseBackend::result(Json{{"schema", kStudyCatalogSchema}, {"modules", entries_}});
    }
    auto found = envelopes_.find(member("id"));
    if (action != "module" || found == envelopes_.end()) {
      return FakeFirebaseBackend::callableError("NOT_FOUND", "No such module.");
    }
    return FakeFirebaseBackend::result(found->second);
  });
}

void FakeStudyLibrary::offer(const Json& manifest, const std::string& recordsBytes) {
  const std::string id = manifest.at("id");
  Json kept = Json::array();
  for (const Json& entry : entries_) {
    if (entry.value("id", "") != id) kept.push_back(entry);
  }
  kept.push_back(manifest);
  entries_ = std::move(kept);
  envelopes_[id] = Json{{"manifest", manifest}, {"bytesBase64", platform::base64Encode(platform::asBytes(recordsBytes))}};
}

DizododavLibrary FakeStudyLibrary::library(const std::filesystem::path& supportDirectory, platform::Clock* clock) {
  return DizododavLibrary(setup(supportDirectory, clock));
}

DizododavLibrary::Setup FakeStudyLibrary::setup(const std::filesystem::path& supportDirectory, platform::Clock* clock) {
  auto factory = backend_->httpClientFactory();
  return DizododavLibrary::Setup{
      .endpoint = std::string("https://") + kFakeFunctionsHost + "/dizododavLibrary",
      .supportDirectory = supportDirectory,
      .makeHttpClient = [factory](const platform::HttpClientOptions&) { return factory(); },
      .clock = clock,
  };
}

std::size_t FakeStudyLibrary::moduleCalls() const {
  std::size_t count = 0;
  for (const FakeCallableRequest& call : backend_->calls("dizododavLibrary")) {
    if (call.data.is_object() && call.data.value("action", "") == "module") ++count;
  }
  return count;
}

}  // namespace diro::study::testing
