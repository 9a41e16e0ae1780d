/*
 * Builds the surroundings a VeriVude test runs in and takes them down again. The constructor
 * points HOME and the asset bundle root at temporary directories, listShared and serveAudio
 * install the answers of the fake backend and the storage server, and library and signedOutLibrary
 * create libraries over that state. HOME and the bundle root belong to the whole process, so a
 * second fixture alive at the same time would redirect the first.
 */
#include <diro/wellbeing/testing/verivude_fixture.h>

#include <diro/platform/asset_bundle.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/fake_firebase_backend.h>

namespace diro::wellbeing::testing {

using diro::testing::FakeFirebaseBackend;
using platform::Json;

// The home member is declared before homeVariable_, so its directory already exists when its path
// is read here.
VeriVudeFixture::VeriVudeFixture() : homeVariable_("HOME", home.path().c_str()) {
  diro::testing::FixtureTree(bundle.path()).writeFile(kDiroVeriVudeCatalogAsset, catalogueJson());
  platform::AssetBundle::setRootForTesting(bundle.path());
  std::filesystem::create_directories(home / "Music" / "VeriVude");
}

VeriVudeFixture::~VeriVudeFixture() {
  // The restores begun by signOut work on account's controller, so they are finished while the
  // members still exist.
  for (auto& restore : restores_) restore.finish();
  if (signedOut_) signedOut_->dispose();
  // Done before the bundle member is destroyed, so the static root does not go on naming this
  // fixture's directory.
  platform::AssetBundle::setRootForTesting({});
}

std::string VeriVudeFixture::catalogueJson() {
  return Json{{"tracks",
               {{{"id", "alpha"}, {"title", "Alpha Morning"}, {"fileName", "alpha.mp3"},
                 {"description", "A calm start."}, {"waveType", "Alpha"}, {"programAssociation", nullptr},
                 {"waveVerified", true}},
                {{"id", "theta"}, {"title", "Theta Dusk"}, {"fileName", "theta.mp3"},
                 {"description", "An evening wind-down."}, {"waveType", "Theta"}, {"programAssociation", "Sleep"},
                 {"waveVerified", "true"}},
                {{"id", "7"}, {"title", "Seventh Breath"}, {"fileName", "seven.mp3"},
                 {"description", "Slow breathing."}, {"waveType", nullptr}, {"programAssociation", nullptr},
                 {"waveVerified", false}}}}}
      .dump();
}

void VeriVudeFixture::addMusic(const std::string& relative, const std::string& bytes) const {
  diro::testing::FixtureTree(home.path()).writeFile(relative, bytes);
}

void VeriVudeFixture::listShared(Json items) {
  // The items are captured by value, because the handler answers long after the argument is gone.
  account.backend.function("listDiroVeriVude", [items](const diro::testing::FakeCallableRequest&) {
    return FakeFirebaseBackend::result({{"tracks", items}});
  });
}

Json VeriVudeFixture::sharedItem(Json id) {
  return {{"id", std::move(id)}, {"available", true}, {"price", 0}, {"creator", kCreator}};
}

std::string VeriVudeFixture::audioUrl(const std::string& trackId) const {
  return std::string("https://") + kStorageHost + "/audio/" + trackId;
}

void VeriVudeFixture::serveAudio(const std::string& trackId, const std::string& bytes) {
  // The id is taken from the request, so this handler answers for whichever track is asked; only
  // the storage route below belongs to trackId. After serveAudio("alpha", ...), a request for
  // "theta" still gets the address /audio/theta, but no bytes were routed there.
  account.backend.function("getDiroVeriVudeAudio", [this](const diro::testing::FakeCallableRequest& call) {
    const std::string id = call.data.value("trackId", "");
    return FakeFirebaseBackend::result({{"trackId", id}, {"price", 0}, {"audioUrl", audioUrl(id)}});
  });
  storage.route("/audio/" + trackId, diro::testing::ScriptedResponse::text(bytes, 200, "audio/mpeg"));
}

DiroVeriVudeSettings VeriVudeFixture::settings() const {
  DiroVeriVudeSettings settings;
  settings.creatorName = kCreator;
  settings.config = account.config;
  settings.makeHttpClient = storage.httpClientFactory();
  return settings;
}

std::shared_ptr<DiroVeriVudeLibrary> VeriVudeFixture::library() const {
  return DiroVeriVudeLibrary::create(account.controller, settings());
}

// The signed-out controller is made on the first call and shared by later ones. It talks to the
// same backend as account, so calls() counts its requests too.
std::shared_ptr<DiroVeriVudeLibrary> VeriVudeFixture::signedOutLibrary() {
  if (!signedOut_) {
    signedOut_ = accounts::DiroAuthController::signedOut(
        accounts::testing::fakeBackendDependencies(account.backend, account.config));
  }
  return DiroVeriVudeLibrary::create(signedOut_, settings());
}

void VeriVudeFixture::signOut() {
  // The saved session no longer verifies, so the restore drops it: nobody is signed in.
  account.backend.revokeTokens(account.uid);
  // Only starts the restore and keeps its task for the destructor. A test must pump the main loop
  // until the controller's uid is gone before it relies on being signed out.
  restores_.push_back(diro::testing::startTask(account.controller->restore()));
}

}  // namespace diro::wellbeing::testing
