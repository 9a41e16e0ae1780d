#pragma once

// What VeriVude tests share: a signed-in account on the fake backend, a loopback server that
// answers as the storage host, a home of the test's own with a Music folder, and a catalogue
// of three recordings installed as the packaged one.
//
//   VeriVudeFixture fixture;
//   fixture.addMusic("Music/alpha.mp3", "local bytes");
//   fixture.listShared({fixture.sharedItem("alpha")});
//   auto library = fixture.library();

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>
#include <diro/wellbeing/verivude_library.h>

#include <memory>
#include <string>

namespace diro::wellbeing::testing {

class VeriVudeFixture {
 public:
  static constexpr const char* kCreator = "Test Creator";
  static constexpr const char* kStorageHost = "firebasestorage.googleapis.com";

  VeriVudeFixture();
  ~VeriVudeFixture();

  // The three catalogue tracks: "alpha" (alpha.mp3, waveType "Alpha", verified), "theta"
  // (theta.mp3, program "Sleep", verified only as a text) and "7" (seven.mp3).
  static std::string catalogueJson();

  // A file below the test's home ("Music/alpha.mp3").
  void addMusic(const std::string& relative, const std::string& bytes) const;
  // "listDiroVeriVude" answers these items.
  void listShared(platform::Json items);
  static platform::Json sharedItem(platform::Json id);
  // "getDiroVeriVudeAudio" answers {"trackId", "price": 0, "audioUrl": <storage>/audio/<id>}
  // and the storage host serves `bytes` there.
  void serveAudio(const std::string& trackId, const std::string& bytes);
  std::string audioUrl(const std::string& trackId) const;

  DiroVeriVudeSettings settings() const;
  std::shared_ptr<DiroVeriVudeLibrary> library() const;
  std::shared_ptr<DiroVeriVudeLibrary> signedOutLibrary();
  // Starts signing the account out (its tokens revoked, the session restored and dropped).
  void signOut();
  std::size_t calls(const std::string& function) const { return account.backend.calls(function).size(); }

  accounts::testing::SignedInTestAccount account;
  diro::testing::LoopbackHttpsServer storage{{kStorageHost}};
  diro::testing::TemporaryDirectory home;
  diro::testing::TemporaryDirectory bundle;

 private:
  diro::testing::ScopedEnvironment homeVariable_;
  std::shared_ptr<accounts::DiroAuthController> signedOut_;
  std::vector<diro::testing::StartedTask<void>> restores_;
};

}  // namespace diro::wellbeing::testing
