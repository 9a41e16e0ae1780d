// The VeriVude library against the fake backend and a loopback storage host, with a home and
// a catalogue of the test's own.

#include <diro/wellbeing/testing/verivude_fixture.h>

#include <diro/platform/main_loop.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/fake_firebase_backend.h>

#include <diro/testing/look_alikes.h>

#include <gtest/gtest.h>

namespace diro::wellbeing {
namespace {

using diro::testing::FakeFirebaseBackend;
using diro::testing::failureOf;
using platform::Json;
using testing::VeriVudeFixture;

// Reads until next() yields no chunk. The test is whether a chunk is present, not how long it is.
std::string readAll(const std::shared_ptr<cloud::DiroByteStream>& stream) {
  std::string bytes;
  while (auto chunk = platform::runUntilComplete(stream->next())) bytes += *chunk;
  return bytes;
}

// A missing id records a failure without stopping the test and returns a default track, so the
// caller's next expectations run against empty fields.
DiroVeriVudeTrack trackOf(const std::vector<DiroVeriVudeTrack>& tracks, const std::string& id) {
  for (const auto& track : tracks) {
    if (track.id == id) return track;
  }
  ADD_FAILURE() << "no track " << id;
  return {};
}

class VeriVudeLibraryTest : public ::testing::Test {
 protected:
  // GoogleTest constructs this class anew for each TEST_F, so homes, scripted replies and call
  // counts do not carry over between tests.
  VeriVudeFixture fixture_;
};

TEST_F(VeriVudeLibraryTest, SignedOutItListsLocalFilesOnlyAndMusicWinsOverItsVeriVudeFolder) {
  // alpha.mp3 exists in both folders with different bytes, theta.mp3 only in the nested one and
  // seven.mp3 in neither, which covers the three outcomes of the local lookup.
  fixture_.addMusic("Music/alpha.mp3", "top");
  fixture_.addMusic("Music/VeriVude/alpha.mp3", "nested");
  fixture_.addMusic("Music/VeriVude/theta.mp3", "nested theta");
  // The backend would offer "7" if it were asked, so finding nothing shared below shows that the
  // listing was not used, not merely that it was empty.
  fixture_.listShared({VeriVudeFixture::sharedItem("7")});
  auto library = fixture_.signedOutLibrary();

  const auto tracks = platform::runUntilComplete(library->load());
  // A track without a local file stays in the list with no path. This is an ASSERT because the
  // lines below index up to tracks[2].
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[0].id, "alpha") << "catalogue order";
  EXPECT_EQ(tracks[0].localPath, (fixture_.home / "Music/alpha.mp3").string());
  EXPECT_EQ(tracks[1].localPath, (fixture_.home / "Music/VeriVude/theta.mp3").string());
  EXPECT_EQ(tracks[2].localPath, std::nullopt);
  for (const auto& track : tracks) EXPECT_FALSE(track.sharedAvailable) << track.id;
  EXPECT_EQ(fixture_.calls("listDiroVeriVude"), 0u) << "no backend call without a user";
  EXPECT_TRUE(tracks[0].waveVerified);
  EXPECT_FALSE(tracks[1].waveVerified) << "only the JSON value true verifies";
  EXPECT_EQ(tracks[1].programAssociation, "Sleep");

  // The bytes tell the two copies of alpha.mp3 apart: "top" means the file in Music itself was
  // opened.
  EXPECT_EQ(readAll(platform::runUntilComplete(library->open(tracks[0]))), "top");
  EXPECT_EQ(fixture_.calls("getDiroVeriVudeAudio"), 0u);
}

TEST_F(VeriVudeLibraryTest, OnlyFreeAvailableRecordingsOfTheCreatorAreShared) {
  struct Case {
    const char* name;
    Json item;
    bool shared;
  };
  // Changes one field of an item that would be accepted, so a refusal can only come from that
  // field.
  auto with = [](const char* key, Json value) {
    Json item = VeriVudeFixture::sharedItem("alpha");
    item[key] = std::move(value);
    return item;
  };
  const std::vector<Case> cases = {
      {"free and available", VeriVudeFixture::sharedItem("alpha"), true},
      {"a price of 0.0", with("price", 0.0), true},
      {"available as a text", with("available", "true"), false},
      {"a price of 0.5", with("price", 0.5), false},
      {"another creator", with("creator", "Someone Else"), false},
      {"no price", [] { Json item = VeriVudeFixture::sharedItem("alpha"); item.erase("price"); return item; }(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two extra entries are the same in each case: a numeric id that must still match track
    // "7", and a bare string that must be passed over without spoiling its neighbours. theta is
    // not listed at all, so it must stay unshared.
    fixture_.listShared({c.item, VeriVudeFixture::sharedItem(7), "not an object"});
    const auto tracks = platform::runUntilComplete(fixture_.library()->load());
    EXPECT_EQ(trackOf(tracks, "alpha").sharedAvailable, c.shared);
    EXPECT_TRUE(trackOf(tracks, "7").sharedAvailable) << "a numeric id matches its decimal text";
    EXPECT_FALSE(trackOf(tracks, "theta").sharedAvailable);
  }

  // A listing that fails or is malformed marks nothing shared, and the load still succeeds.
  for (diro::testing::ScriptedResponse reply : {FakeFirebaseBackend::callableError("INTERNAL", "down"),
                                 FakeFirebaseBackend::result({{"tracks", "none"}})}) {
    // The scripted reply is used for one call, ahead of the handler that listShared installed
    // last. That handler would still offer "7", so the check below would fail if the scripted
    // reply were not the one used.
    fixture_.account.backend.scriptNext("listDiroVeriVude", reply);
    const auto tracks = platform::runUntilComplete(fixture_.library()->load());
    for (const auto& track : tracks) EXPECT_FALSE(track.sharedAvailable) << track.id;
  }
}

TEST_F(VeriVudeLibraryTest, AudioComesOnlyOverHttpsFromTheStorageHost) {
  // The track is made by hand, since sharedAudioUri needs no load first; the id is what the
  // reply's trackId is compared with.
  DiroVeriVudeTrack track;
  track.id = "alpha";
  track.sharedAvailable = true;
  const std::string good = fixture_.audioUrl("alpha");
  struct Case {
    const char* name;
    Json reply;
    const char* failure;  // "" for success
  };
  // Two messages separate the refusals. A reply that is no object, names another track or has a
  // price gives "Recording unavailable."; a reply that passes those checks but has a missing or
  // unacceptable address gives "Invalid recording source."
  const std::vector<Case> cases = {
      {"the storage host", {{"trackId", "alpha"}, {"price", 0}, {"audioUrl", good}}, ""},
      {"http", {{"trackId", "alpha"}, {"price", 0}, {"audioUrl", "http://firebasestorage.googleapis.com/a"}},
       "Invalid recording source."},
      {"user information",
       {{"trackId", "alpha"}, {"price", 0}, {"audioUrl", "https://me:pw@firebasestorage.googleapis.com/a"}},
       "Invalid recording source."},
      {"another host", {{"trackId", "alpha"}, {"price", 0}, {"audioUrl", "https://audio.example.test/a"}},
       "Invalid recording source."},
      {"no address", {{"trackId", "alpha"}, {"price", 0}}, "Invalid recording source."},
      {"not an address", {{"trackId", "alpha"}, {"price", 0}, {"audioUrl", "::"}}, "Invalid recording source."},
      {"another track", {{"trackId", "theta"}, {"price", 0}, {"audioUrl", good}}, "Recording unavailable."},
      {"a price", {{"trackId", "alpha"}, {"price", 1}, {"audioUrl", good}}, "Recording unavailable."},
      {"not an object", Json::array(), "Recording unavailable."},
  };
  std::vector<std::pair<std::string, Json>> lookAlikes;
  for (const std::string& host : diro::testing::lookAlikeHosts(VeriVudeFixture::kStorageHost)) {
    // Everything but the host is as in the accepted reply, path included, so the host alone
    // decides the refusal.
    lookAlikes.emplace_back(host, Json{{"trackId", "alpha"}, {"price", 0}, {"audioUrl", "https://" + host + "/audio/alpha"}});
  }
  auto library = fixture_.library();
  for (const auto& [host, reply] : lookAlikes) {
    SCOPED_TRACE(host);
    fixture_.account.backend.scriptNext("getDiroVeriVudeAudio", FakeFirebaseBackend::result(reply));
    EXPECT_EQ(failureOf(library->sharedAudioUri(track)), "Invalid recording source.");
  }
  // These run on the library that has just refused the look-alikes, and the first case must
  // succeed, so a refused address does not leave the library unusable.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture_.account.backend.scriptNext("getDiroVeriVudeAudio", FakeFirebaseBackend::result(c.reply));
    EXPECT_EQ(failureOf(library->sharedAudioUri(track)), c.failure);
  }
}

TEST_F(VeriVudeLibraryTest, ASharedRecordingStreamsOnlyOnStatus200AndRedirectsAreNotFollowed) {
  DiroVeriVudeTrack track;
  track.id = "alpha";
  track.sharedAvailable = true;
  fixture_.serveAudio("alpha", "shared bytes");
  auto library = fixture_.library();
  EXPECT_EQ(readAll(platform::runUntilComplete(library->open(track))), "shared bytes");

  diro::testing::ScriptedResponse moved = diro::testing::ScriptedResponse::text("", 302);
  // The target is on the storage host itself and is routed to answer 200, so following the
  // redirect would have delivered bytes. The failure therefore comes from the 302 and not from an
  // unacceptable target.
  moved.headers.set("Location", fixture_.audioUrl("elsewhere"));
  // Takes over the path that served the bytes above; the backend's handler still hands out the
  // same address, so only the storage answer differs between the two opens.
  fixture_.storage.route("/audio/alpha", moved);
  fixture_.storage.route("/audio/elsewhere", diro::testing::ScriptedResponse::text("redirected", 200));
  EXPECT_EQ(failureOf(library->open(track)), "Recording unavailable.");
  EXPECT_TRUE(fixture_.storage.requestsTo("/audio/elsewhere").empty()) << "the redirect was not followed";
}

TEST_F(VeriVudeLibraryTest, SigningOutDuringALoadEndsTheLibrary) {
  fixture_.listShared({VeriVudeFixture::sharedItem("alpha")});
  // Holding the reply keeps the load suspended in its backend call, so the account can change in
  // the middle of it.
  fixture_.account.backend.holdNext("listDiroVeriVude");
  auto library = fixture_.library();
  auto load = diro::testing::startTask(library->load());
  // Waits until the call has really reached the backend; signing out earlier would test a load
  // that begins without a user.
  ASSERT_TRUE(platform::pumpMainLoopUntil(
      [&] { return fixture_.account.backend.heldCount("listDiroVeriVude") == 1; }, std::chrono::seconds(10)));
  fixture_.signOut();
  // signOut only starts the restore, so the uid must be seen to go before the reply is released.
  // Otherwise the load could finish while the account is still signed in.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !fixture_.account.controller->uid(); },
                                          std::chrono::seconds(10)));
  fixture_.account.backend.release("listDiroVeriVude");
  ASSERT_TRUE(load.finish());
  EXPECT_EQ(load.failure(), "The listening account changed.");
  EXPECT_TRUE(library->closed());
  EXPECT_EQ(failureOf(library->load()), "The listening account changed.");
  DiroVeriVudeTrack local;
  // No such file was written, yet the expected failure is the account's, so the closed library
  // refuses before the missing file matters.
  local.localPath = (fixture_.home / "Music/none.mp3").string();
  EXPECT_EQ(failureOf(library->open(local)), "The listening account changed.");
  // The library is already closed here, so both calls check that closing again does no harm.
  library->close();
  library->close();
}

TEST(VeriVudeCatalogueTest, AMalformedCatalogueFailsTheLoad) {
  // The fixture's own catalogue is the control: it parses, so the failures below come from the
  // texts themselves.
  EXPECT_EQ(parseDiroVeriVudeCatalog(VeriVudeFixture::catalogueJson()).size(), 3u);
  // The faults move from the outside in: the root is an array, tracks is an object, an entry has
  // only an id, and a waveType is a number where the catalogue has text or null.
  for (const char* text : {"[]", R"({"tracks": {}})", R"({"tracks": [{"id": "a"}]})",
                           R"({"tracks": [{"id":"a","title":"t","fileName":"f","description":"d","waveType":3,"programAssociation":null}]})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseDiroVeriVudeCatalog(text), FormatError);
  }
}

}  // namespace
}  // namespace diro::wellbeing
