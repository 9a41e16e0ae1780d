#pragma once

// The study library function "dizododavLibrary" on the backend fake: a public function that
// answers the catalogue action with the modules offered and the module action with their
// envelopes ({"manifest", "bytesBase64"}).

#include <diro/platform/json.h>
#include <diro/study/dizododav_library.h>
#include <diro/testing/fake_firebase_backend.h>

#include <map>
#include <memory>
#include <string>

namespace diro::study::testing {

inline constexpr const char* kFakeFunctionsHost = "us-central1-diro-study.cloudfunctions.net";

class FakeStudyLibrary {
 public:
  FakeStudyLibrary();

  // Offers a module: its manifest object in the catalogue and its records file in the
  // envelope. A later offer of the same id replaces it.
  void offer(const platform::Json& manifest, const std::string& recordsBytes);
  // The module action for `id` answers this envelope instead.
  void setEnvelope(const std::string& id, platform::Json envelope) { envelopes_[id] = std::move(envelope); }
  // The catalogue's "modules" array, for tests that break it.
  platform::Json& catalogEntries() { return entries_; }

  // A library over this fake with its cache below `supportDirectory`, timed on `clock` (the
  // system clock when null), and the setup of one.
  DizododavLibrary library(const std::filesystem::path& supportDirectory, platform::Clock* clock = nullptr);
  DizododavLibrary::Setup setup(const std::filesystem::path& supportDirectory, platform::Clock* clock = nullptr);
  diro::testing::FakeFirebaseBackend& backend() { return *backend_; }
  std::size_t moduleCalls() const;

 private:
  std::unique_ptr<diro::testing::FakeFirebaseBackend> backend_;
  platform::Json entries_ = platform::Json::array();
  std::map<std::string, platform::Json> envelopes_;
};

}  // namespace diro::study::testing
