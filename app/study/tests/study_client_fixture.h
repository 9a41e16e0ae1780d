#pragma once

// The services a personal study reaches, on loopback: the public library (search and book
// reads as public functions of the backend fake, files on the library host) and the assistant
// backend's personal-study route, with HTTP clients that trust and reach both.

#include <diro/accounts/diro_api_engine.h>
#include <diro/platform/json.h>
#include <diro/testing/fake_firebase_backend.h>
#include <diro/testing/fake_ostrel_backend.h>
#include <diro/testing/fake_public_library.h>
#include <diro/testing/temporary_directory.h>

#include <string>

namespace diro::study::testing {

class StudyServices {
 public:
  StudyServices();

  // A searchable work (found by the words of its title) whose book has one chapter, "c1" titled
  // "One", with these blocks.
  void addWork(const std::string& id, const std::string& title, const platform::Json& blocks);
  // The engine's clients: they trust both test authorities and reach nothing else.
  accounts::DiroApiEngine::HttpClientFactory clients() const { return clients_; }

  ::diro::testing::FakeFirebaseBackend backend;
  ::diro::testing::FakePublicLibrary library;
  ::diro::testing::FakeOstrelBackend service;

 private:
  ::diro::testing::TemporaryDirectory folder_{"study-services"};
  accounts::DiroApiEngine::HttpClientFactory clients_;
};

// The service's own answer made a complete study of the request: one source per passage sent
// and a fenced answer of the two study texts "Bible" and "Codex".
void completeStudy(platform::OrderedJson& reply, const platform::OrderedJson& request);

}  // namespace diro::study::testing
