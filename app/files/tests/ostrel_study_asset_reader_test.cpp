#include <diro/devices/native_library_location.h>
#include <diro/files/ostrel_public_cache_native.h>
#include <diro/files/ostrel_study_asset_reader.h>

#include "files_test_support.h"

#include <diro/platform/asset_bundle.h>
#include <diro/platform/crypto.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

namespace diro::files {
namespace {

using diro::testing::FixtureTree;
using diro::testing::TemporaryDirectory;
using testing::Started;

constexpr const char* kHebrew = "assets/bible/study_hebrew-lexicon.json";
constexpr const char* kThemes = "assets/bible/study_topical-themes.json";
// Stands for "whatever the argument was" when calls are counted. It has to differ from every
// argument the tests count, and -3 is one of them.
constexpr std::int64_t kAny = -1000;

const std::string kHebrewBytes = R"({"entries":[{"id":"h1","word":"alef"}]})";
const std::string kThemesBytes = R"({"themes":["light"]})";

// Digest and length come from the same bytes that the fixture writes, so an asset matches its
// packaged file until a test changes that file. A native id of 0 marks an asset that the cache
// must not serve.
OstrelPublicStudyAsset assetOf(const char* path, std::int64_t nativeId, const std::string& bytes) {
  return {path, nativeId, platform::sha256Hex(bytes), bytes.size()};
}

// The controls of the stand-in cache library, reached through the very library the cache
// opens (one loaded copy, one state).
struct FakeCache {
  // RTLD_NOW makes an unresolved symbol fail here instead of at a later call. RTLD_LOCAL keeps the
  // names out of the global scope, so each function is fetched through this handle.
  FakeCache() : handle(dlopen(FILES_FAKE_SD_CACHE_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle) throw std::runtime_error(dlerror());
    reset = symbol<void (*)()>("fake_sd_cache_reset");
    setSession = symbol<void (*)(std::int64_t)>("fake_sd_cache_set_session");
    setBegin = symbol<void (*)(std::int64_t)>("fake_sd_cache_set_begin");
    holdReads = symbol<void (*)(bool)>("fake_sd_cache_hold_reads");
    moveSessionOnRead = symbol<void (*)(bool)>("fake_sd_cache_move_session_on_read");
    takeFills = symbol<void (*)(std::uint32_t, std::uint64_t)>("fake_sd_cache_take_fills");
    setPayload = symbol<void (*)(const char*, std::uint64_t, std::uint32_t, int, std::int64_t)>("fake_sd_cache_set_payload");
    callsOf = symbol<std::int64_t (*)(const char*, std::int64_t)>("fake_sd_cache_calls");
    liveBlocks = symbol<std::int64_t (*)()>("fake_sd_cache_live_blocks");
    populatedInto = symbol<std::uint64_t (*)(char*, std::uint64_t)>("fake_sd_cache_populated");
    // The library's state can outlive one test if it stays loaded, so it is reset at both ends.
    reset();
  }
  ~FakeCache() {
    // The reset must come before dlclose, after which the function pointers may no longer be
    // called.
    reset();
    dlclose(handle);
  }
  template <class F>
  F symbol(const char* name) {
    // dlsym knows no types, so F must repeat the library's own signature exactly; a wrong one
    // compiles and then misbehaves when called. A missing name is reported by that name.
    void* found = dlsym(handle, name);
    if (!found) throw std::runtime_error(name);
    return reinterpret_cast<F>(found);
  }
  std::int64_t calls(const char* name, std::int64_t argument = kAny) { return callsOf(name, argument); }
  // The default field of -1 lies outside the fields 0 to 6 that the tests spoil, so the payload is
  // then served with its header intact.
  void serve(const std::string& bytes, std::uint32_t nativeId, int spoiledField = -1, std::int64_t value = 0) {
    setPayload(bytes.data(), bytes.size(), nativeId, spoiledField, value);
  }
  std::string populated() {
    // The buffer takes up to 65536 bytes and is then cut to the count the library returns.
    std::string bytes(1 << 16, '\0');
    bytes.resize(populatedInto(bytes.data(), bytes.size()));
    return bytes;
  }

  void* handle;
  void (*reset)();
  void (*setSession)(std::int64_t);
  void (*setBegin)(std::int64_t);
  void (*holdReads)(bool);
  void (*moveSessionOnRead)(bool);
  void (*takeFills)(std::uint32_t, std::uint64_t);
  void (*setPayload)(const char*, std::uint64_t, std::uint32_t, int, std::int64_t);
  std::int64_t (*callsOf)(const char*, std::int64_t);
  std::int64_t (*liveBlocks)();
  std::uint64_t (*populatedInto)(char*, std::uint64_t);
};

class StudyAssetReaderTest : public ::testing::Test {
 protected:
  StudyAssetReaderTest() {
    tree_.writeFile(kHebrew, kHebrewBytes);
    tree_.writeFile(kThemes, kThemesBytes);
    platform::AssetBundle::setRootForTesting(bundle_.path());
  }
  // The bundle root is static and outlives the fixture, so it is cleared while bundle_ still
  // exists; a later test would otherwise inherit this folder.
  ~StudyAssetReaderTest() override { platform::AssetBundle::setRootForTesting({}); }

  // A reader of the fixture bundle over the cache in `libraryDirectory` (none there: unbound),
  // prepared: a read notes the generation before it waits for the binding, so the first read
  // of an unprepared cache never takes cached bytes.
  std::unique_ptr<OstrelStudyAssetReader> readerWith(std::filesystem::path libraryDirectory) {
    // The directory is captured by value, because the cache keeps this function and calls it after
    // the parameter may be gone.
    auto cache = std::make_shared<OstrelNativePublicReadCache>(
        [libraryDirectory] { return libraryDirectory / devices::kOstrelKernelLibraryName; });
    platform::runUntilComplete(cache->prepare());
    // The reader borrows clock_ through a pointer, so it must not outlive the fixture. The tests
    // hold it in a local variable.
    return std::make_unique<OstrelStudyAssetReader>(
        OstrelPublicStudyAssets({assetOf(kHebrew, 1, kHebrewBytes), assetOf(kThemes, 0, kThemesBytes)}), cache,
        &clock_);
  }
  std::unique_ptr<OstrelStudyAssetReader> readerWithFakeCache() {
    return readerWith(std::filesystem::path(FILES_FAKE_SD_CACHE_LIBRARY).parent_path());
  }
  static void settle(const OstrelStudyAssetReader& reader) {
    // A failed ASSERT leaves only this helper, not the test that called it. The drain afterwards
    // runs what the finished operation left queued.
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !reader.cacheOperationInFlight(); }, testing::kBound));
    platform::drainMainLoop();
  }

  TemporaryDirectory bundle_;
  FixtureTree tree_{bundle_.path()};
  platform::ManualClock clock_;
};

TEST_F(StudyAssetReaderTest, ReadsThePackagedFileAndRefusesAnythingUnchecked) {
  // The kernel library of this system exports no cache function: every read is packaged.
  for (const std::filesystem::path library : {std::filesystem::path(FILES_KERNEL_LIBRARY_DIR), bundle_ / "no-lib"}) {
    SCOPED_TRACE(library.string());
    auto reader = readerWith(library);
    Started<std::string> hebrew(reader->read(kHebrew));
    ASSERT_EQ(hebrew.failure(), "");
    EXPECT_EQ(hebrew.value(), kHebrewBytes);
    EXPECT_EQ(platform::runUntilComplete(reader->read(kThemes)), kThemesBytes);
    settle(*reader);
  }

  auto reader = readerWith(bundle_ / "no-lib");
  EXPECT_EQ(testing::kindedFailureOf(reader->read("assets/bible/study_catalog.json")),
            "format: Asset is outside the public SD cache scope.");
  // This names the same file as kHebrew once the dot is resolved, but the scope is matched on the
  // path as written.
  EXPECT_EQ(testing::kindedFailureOf(reader->read("assets/bible/./study_hebrew-lexicon.json")),
            "format: Asset is outside the public SD cache scope.");

  std::string changed = kHebrewBytes;
  // Position 10 holds the first colon, which becomes a semicolon (0x3A to 0x3B). The length still
  // fits, so only the digest can tell.
  changed[10] ^= 0x01;  // one byte, same length
  tree_.writeFile(kHebrew, changed);
  EXPECT_EQ(testing::kindedFailureOf(reader->read(kHebrew)), "format: Bundled study resource integrity failed.");

  // The grown file would fail the digest as well; the message shows that the bound is tested
  // first.
  std::filesystem::resize_file(bundle_ / kHebrew, kStudyAssetReadBound + 1);
  EXPECT_EQ(testing::kindedFailureOf(reader->read(kHebrew)), "format: Bundled study resource exceeds the read bound.");

  std::filesystem::remove(bundle_ / kThemes);
  EXPECT_EQ(testing::kindedFailureOf(reader->read(kThemes)), "state: The bundled study resource cannot be read.");
}

TEST(StudyCacheRequest, RefusesWhatTheCacheCannotServeAndCancelsOnce) {
  const OstrelPublicStudyAsset hebrew = assetOf(kHebrew, 1, kHebrewBytes);
  // EXPECT_THROW checks only the type, so the inner catch compares the message and throws the
  // error on.
  EXPECT_THROW(
      {
        try {
          OstrelPublicCacheRequest::forAsset(hebrew, "");
        } catch (const FormatError& error) {
          EXPECT_STREQ(error.what(), "Missing cache generation.");
          throw;
        }
      },
      FormatError);
  EXPECT_THROW(
      {
        try {
          // The generation is a usable one here, so the native id of 0 is the only cause for
          // refusal.
          OstrelPublicCacheRequest::forAsset(assetOf(kThemes, 0, kThemesBytes), "ostrel-sd:1");
        } catch (const FormatError& error) {
          EXPECT_STREQ(error.what(), "This resource is bundled-origin only.");
          throw;
        }
      },
      FormatError);
  auto request = OstrelPublicCacheRequest::forAsset(hebrew, "ostrel-sd:1");
  int heard = 0;
  platform::Subscription listening = request->onCancel([&] { ++heard; });
  request->cancel();
  request->cancel();
  EXPECT_TRUE(request->cancelled());
  EXPECT_EQ(heard, 1);
}

TEST_F(StudyAssetReaderTest, TakesVerifiedCachedBytesAndReleasesEveryHandleOnce) {
  FakeCache fake;
  // No packaged file: only the cache can answer.
  std::filesystem::remove(bundle_ / kHebrew);
  fake.serve(kHebrewBytes, 1);
  auto reader = readerWithFakeCache();
  EXPECT_EQ(platform::runUntilComplete(reader->read(kHebrew)), kHebrewBytes);
  settle(*reader);
  EXPECT_EQ(fake.calls("begin", 1), 1);
  EXPECT_EQ(fake.calls("begin-asset", 1), 1);
  EXPECT_EQ(fake.calls("release"), 1);
  EXPECT_EQ(fake.calls("destroy", 1), 1);
  EXPECT_EQ(fake.liveBlocks(), 0);

  // Bytes whose digest differs, and every header field spoiled in turn, are never used.
  fake.reset();
  // The filler has the right length, so the digest alone rejects it. A rejected payload raises no
  // error of its own: the reader moves on to the packaged file, and its absence is what gets
  // reported.
  fake.serve(std::string(kHebrewBytes.size(), 'x'), 1);
  EXPECT_EQ(testing::kindedFailureOf(reader->read(kHebrew)), "state: The bundled study resource cannot be read.");
  settle(*reader);
  struct Spoiled {
    int field;
    std::int64_t value;
  };
  // Each pair replaces one field of an otherwise good header. Field 5 gets the payload's length
  // less one, 38 for the 39 bytes served.
  for (Spoiled spoiled : {Spoiled{0, 2}, Spoiled{1, 48}, Spoiled{2, 1}, Spoiled{3, 2}, Spoiled{4, 7},
                          Spoiled{5, static_cast<std::int64_t>(kHebrewBytes.size() - 1)}, Spoiled{6, 1}}) {
    SCOPED_TRACE("header field " + std::to_string(spoiled.field));
    fake.reset();
    fake.serve(kHebrewBytes, 1, spoiled.field, spoiled.value);
    EXPECT_EQ(testing::kindedFailureOf(reader->read(kHebrew)), "state: The bundled study resource cannot be read.");
    settle(*reader);
    // A refused payload must still be destroyed and its operation released, once each.
    EXPECT_EQ(fake.calls("destroy", 1), 1);
    EXPECT_EQ(fake.calls("release"), 1);
  }
}

TEST_F(StudyAssetReaderTest, FallsBackToThePackagedFileWhenTheCacheCannotBeTrusted) {
  FakeCache fake;
  auto reader = readerWithFakeCache();

  // A refused operation: the negative handle is cancelled and released at once, once each.
  fake.setBegin(-3);
  fake.serve(kHebrewBytes, 1);
  EXPECT_EQ(platform::runUntilComplete(reader->read(kHebrew)), kHebrewBytes);
  settle(*reader);
  // The counts are compared with those of begin and not with 1, because offering the packaged
  // bytes afterwards can begin a further operation.
  EXPECT_EQ(fake.calls("cancel", -3), fake.calls("begin"));
  EXPECT_EQ(fake.calls("release", -3), fake.calls("begin"));
  EXPECT_EQ(fake.calls("read"), 0);

  // The session moves while the native read runs: the cached bytes are dropped, so with no
  // packaged file the read fails where cached bytes would have served it.
  fake.reset();
  fake.serve(kHebrewBytes, 1);
  fake.moveSessionOnRead(true);
  std::filesystem::remove(bundle_ / kHebrew);
  EXPECT_EQ(testing::kindedFailureOf(reader->read(kHebrew)), "state: The bundled study resource cannot be read.");
  settle(*reader);
  EXPECT_EQ(fake.calls("read"), 1);
  EXPECT_EQ(fake.calls("release"), 1);
  EXPECT_EQ(fake.liveBlocks(), 0);

  // No volume: nothing begins.
  fake.reset();
  // Session 0 means that no volume is present, so there is no generation to make a request for.
  fake.setSession(0);
  fake.serve(kHebrewBytes, 1);
  EXPECT_EQ(testing::kindedFailureOf(reader->read(kHebrew)), "state: The bundled study resource cannot be read.");
  settle(*reader);
  EXPECT_EQ(fake.calls("begin"), 0);
}

TEST_F(StudyAssetReaderTest, TheNativeCacheServesOnlyTheSessionItsRequestWasMadeFor) {
  FakeCache fake;
  OstrelNativePublicReadCache cache([] { return std::filesystem::path(FILES_FAKE_SD_CACHE_LIBRARY); });
  platform::runUntilComplete(cache.prepare());
  // Were the library not bound, the empty results below would prove nothing, so the test stops
  // here.
  ASSERT_TRUE(cache.bound());
  const OstrelPublicStudyAsset hebrew = assetOf(kHebrew, 1, kHebrewBytes);
  fake.serve(kHebrewBytes, 1);
  fake.setSession(4);
  // The session number is the tail of the generation: session 4 gives "ostrel-sd:4", and a request
  // made for "ostrel-sd:3" counts as stale.
  EXPECT_EQ(cache.volumeGeneration(), "ostrel-sd:4");
  EXPECT_EQ(platform::runUntilComplete(cache.read(OstrelPublicCacheRequest::forAsset(hebrew, "ostrel-sd:4"))),
            kHebrewBytes);
  // A request of an earlier volume begins nothing; a session that moves during the read
  // drops what was read.
  EXPECT_EQ(platform::runUntilComplete(cache.read(OstrelPublicCacheRequest::forAsset(hebrew, "ostrel-sd:3"))),
            std::nullopt);
  EXPECT_EQ(fake.calls("begin"), 1);
  fake.moveSessionOnRead(true);
  EXPECT_EQ(platform::runUntilComplete(cache.read(OstrelPublicCacheRequest::forAsset(hebrew, "ostrel-sd:4"))),
            std::nullopt);
  // One release belongs to the read that succeeded and one to the read whose session moved; the
  // stale request had nothing to release.
  EXPECT_EQ(fake.calls("release"), 2);
  EXPECT_EQ(fake.liveBlocks(), 0);
  fake.setSession(0);
  EXPECT_EQ(cache.volumeGeneration(), std::nullopt);
}

TEST_F(StudyAssetReaderTest, ASilentCacheHoldsTheReadOnlyUntilItsFortyMilliseconds) {
  FakeCache fake;
  fake.serve(kHebrewBytes, 1);
  fake.holdReads(true);
  auto reader = readerWithFakeCache();
  Started<std::string> first(reader->read(kHebrew));
  // The native read must be under way before the clock moves, or the limit would not be measured
  // against a held read.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return fake.calls("read") == 1; }, testing::kBound));
  platform::drainMainLoop();
  EXPECT_FALSE(first.done());

  // While the attempt is in flight a second read skips the cache.
  EXPECT_EQ(platform::runUntilComplete(reader->read(kHebrew)), kHebrewBytes);
  EXPECT_EQ(fake.calls("begin"), 1);

  // 39 milliseconds leave the read waiting and one more reaches the limit of 40, after which the
  // packaged bytes answer.
  clock_.advance(std::chrono::milliseconds(39));
  platform::drainMainLoop();
  EXPECT_FALSE(first.done());
  clock_.advance(std::chrono::milliseconds(1));
  ASSERT_EQ(first.failure(), "");
  EXPECT_EQ(first.value(), kHebrewBytes);
  // Giving up cancelled the native read, which then ended and was released once.
  settle(*reader);
  EXPECT_EQ(fake.calls("cancel", 1), 1);
  EXPECT_EQ(fake.calls("release", 1), 1);
}

TEST_F(StudyAssetReaderTest, OffersPackagedBytesToTheCacheExceptForBundledOnlyAssets) {
  FakeCache fake;
  auto reader = readerWithFakeCache();
  // The cache has nothing: the packaged file is read and then offered.
  fake.takeFills(1, kHebrewBytes.size());
  EXPECT_EQ(platform::runUntilComplete(reader->read(kHebrew)), kHebrewBytes);
  // The lookup and the offer are released separately. The read can return before the offer is
  // finished, so the test waits for the second release.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return fake.calls("release") == 2; }, testing::kBound));
  settle(*reader);
  EXPECT_EQ(fake.calls("begin", 2), 1);
  EXPECT_EQ(fake.calls("populate"), 1);
  EXPECT_EQ(fake.populated(), kHebrewBytes);
  EXPECT_EQ(fake.calls("destroy", 1), 1);
  EXPECT_EQ(fake.liveBlocks(), 0);

  fake.reset();
  // The cache holds matching bytes, yet nothing may begin: a bundled-only asset is neither looked
  // up nor offered.
  fake.serve(kThemesBytes, 0);
  EXPECT_EQ(platform::runUntilComplete(reader->read(kThemes)), kThemesBytes);
  settle(*reader);
  EXPECT_EQ(fake.calls("begin"), 0);
}

}  // namespace
}  // namespace diro::files
