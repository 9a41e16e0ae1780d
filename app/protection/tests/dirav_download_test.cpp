// The grant download against the fake service's ranged endpoint.

#include "dirav_test_fixture.h"

#include <diro/platform/http.h>
#include <diro/testing/look_alikes.h>
#include <diro/platform/time_limit.h>

namespace diro::protection {
namespace {

using diro::testing::FakeDiravRangeFault;
using diro::testing::startTask;

constexpr std::size_t kMiB = 1024 * 1024;

// Byte i is (i * 131 + i / 251) mod 256. The first term alone would repeat every 256 bytes; the
// second moves it on by one every 251, so byte 0 is 0 and byte 256 is 1. Bytes 1 MiB apart differ
// by 81 or 82 modulo 256, so ranges joined in the wrong order do not compare equal.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
  return bytes;
}

class DiravDownloadTest : public DiravTest {
 protected:
  // Counts what reached the fake service, so 0 shows that a refusal came before any request.
  std::size_t downloads() const { return account_.backend.requestCount(FakeDiravService::kDownload); }
};

TEST_F(DiravDownloadTest, PiecesOfAnySizeUpToEightMiBGiveExactlyThePlainBytes) {
  struct Case {
    std::size_t plain;
    std::vector<std::size_t> pieces;
  };
  // The last piece size goes on for the rest of the envelope, and an empty list means 8 MiB. {1,
  // 4096, 7} gives the offsets 0, 1, 4097, 4104, 4111 and so on.
  const std::vector<Case> cases = {
      {0, {}},                     // a zero-byte file still needs one range
      {17, {1}},                   // one byte at a time
      {5000, {1, 4096, 7}},        // sizes that change from range to range
      {3 * kMiB + 5, {kMiB}},
      {20 * kMiB, {8 * kMiB}},     // the largest range there is
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "file" + std::to_string(++n);
    const std::string plain = patterned(c.plain);
    const Json unlocked = unlockedCloudFile(plain, id);
    dirav_.setPieceSizes(c.pieces);
    // The fake keeps the offsets of earlier cases too, so this count marks where the case's own
    // begin.
    const std::size_t before = dirav_.requestedOffsets().size();
    const platform::Bytes received = run(client_->download(unlocked));
    EXPECT_TRUE(platform::asString(received) == plain) << c.plain << " bytes";

    // Every range starts where the last one ended.
    const std::vector<std::uint64_t> all = dirav_.requestedOffsets();
    const std::vector<std::uint64_t> offsets(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // What is fetched is the envelope: the plain size plus the identity plus 40 bytes. That is why
    // an empty file still expects the single offset 0.
    const std::size_t total = c.plain + unlocked["identity"].get<std::string>().size() + 40;
    std::vector<std::uint64_t> expected;
    std::size_t at = 0;
    // For 20 MiB in pieces of 8 MiB, the offsets 0, 8 MiB and 16 MiB are below the total and 24
    // MiB is not, so three ranges are expected. std::min holds the index at the last size once the
    // list is used up.
    for (std::size_t piece = 0; at < total; ++piece) {
      expected.push_back(at);
      at += c.pieces.empty() ? 8 * kMiB : c.pieces[std::min(piece, c.pieces.size() - 1)];
    }
    EXPECT_EQ(offsets, expected) << c.plain << " bytes";
  }
  // rfind with position 0 matches at the start or not at all, so a missing header, read as an
  // empty string, gives npos and fails.
  const auto request = account_.backend.requests(FakeDiravService::kDownload).back();
  EXPECT_EQ(request.headers.get("Authorization").value_or("").rfind("Bearer ", 0), 0u);
  EXPECT_TRUE(request.headers.get("X-DIRO-Dirav-Grant").has_value());
}

TEST_F(DiravDownloadTest, RangesThatAreNotTheOneAskedForFailTheDownload) {
  struct Case {
    std::string name;
    std::function<void()> script;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"200", [this] { dirav_.scriptRange(FakeDiravRangeFault::wholeBody); }, "Protected file unavailable."},
      {"a redirect", [this] { dirav_.scriptRange(FakeDiravRangeFault::redirect); }, "Protected file unavailable."},
      {"a wrong offset", [this] { dirav_.scriptRange(FakeDiravRangeFault::wrongOffset); }, "Invalid protected chunk."},
      {"another total", [this] { dirav_.scriptRange(FakeDiravRangeFault::otherTotal); }, "Invalid protected chunk."},
      {"a range past the end", [this] { dirav_.scriptRange(FakeDiravRangeFault::pastEnd); }, "Invalid protected chunk."},
      {"a long body", [this] { dirav_.scriptRange(FakeDiravRangeFault::longBody); }, "Protected chunk too large."},
      {"a short body", [this] { dirav_.scriptRange(FakeDiravRangeFault::shortBody); }, "Incomplete protected chunk."},
      {"a range over 8 MiB", [this] { dirav_.setPieceSizes({8 * kMiB + 1}); }, "Invalid protected chunk."},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The fault comes with the second range, after a good first one.
    const Json unlocked = unlockedCloudFile(patterned(13 * kMiB), "file" + std::to_string(++n));
    // The good range is queued first and c.script() adds the fault behind it. 13 MiB leaves more
    // than 9 MiB after the first 4 MiB, so a second range of 8 MiB + 1 is not cut short by the end
    // of the file.
    dirav_.setPieceSizes({4 * kMiB});
    dirav_.scriptRange(FakeDiravRangeFault::none);
    c.script();
    // The script in the table would make the first range too large; setting the sizes again makes
    // it the second.
    if (c.name == "a range over 8 MiB") dirav_.setPieceSizes({4 * kMiB, 8 * kMiB + 1});
    EXPECT_EQ(failureOf(client_->download(unlocked)), c.failure) << c.name;
    // A last request at 4 MiB shows that the first range was accepted and that nothing beyond the
    // bad one was asked for.
    EXPECT_EQ(dirav_.requestedOffsets().back(), 4 * kMiB) << c.name;
  }
  EXPECT_EQ(account_.backend.requestCount("elsewhere"), 0u) << "a redirect is not followed";
}

TEST_F(DiravDownloadTest, SigningOutWhileARangeStreamsEndsTheDownload) {
  const Json unlocked = unlockedCloudFile(patterned(64 * 1024));
  dirav_.scriptRange(FakeDiravRangeFault::pausedBody);
  auto download = startTask(client_->download(unlocked));
  ASSERT_TRUE(platform::pumpMainLoopUntil([this] { return dirav_.bodyPaused(); }, std::chrono::seconds(10)));
  // The sign-out has to fall between the pause and the resume, so that the account changes while
  // the download is still waiting for the rest of its body.
  signOut();
  dirav_.resumeBody();
  ASSERT_TRUE(download.finish());
  EXPECT_EQ(download.failure(), "Account changed.");
}

TEST_F(DiravDownloadTest, UnusableUnlockRepliesAreRefusedBeforeAnyRequest) {
  const Json unlocked = unlockedCloudFile("plain bytes");
  const std::string url = unlocked["url"].get<std::string>();
  // 8 is the length of the scheme with its two slashes. With a host of 6 characters the next slash
  // is at 14, and 14 - 8 gives those 6 back.
  const std::string host = url.substr(8, url.find('/', 8) - 8);
  const std::string query = url.substr(url.find('?'));
  struct Case {
    std::string name;
    std::function<void(Json&)> change;
    std::string failure;
  };
  std::vector<Case> cases = {
      {"port 8443", [&](Json& u) { u["url"] = "https://" + host + ":8443/diroDiravDownload" + query; },
       "Invalid protected download."},
      {"plain HTTP", [&](Json& u) { u["url"] = "http://" + host + "/diroDiravDownload" + query; },
       "Invalid protected download."},
      {"another path", [&](Json& u) { u["url"] = "https://" + host + "/diroDiravDownload2" + query; },
       "Invalid protected download."},
      {"another host", [&](Json& u) { u["url"] = "https://elsewhere.example.test/diroDiravDownload" + query; },
       "Invalid protected download."},
      {"user information", [&](Json& u) { u["url"] = "https://me@" + host + "/diroDiravDownload" + query; },
       "Invalid protected download."},
      {"no address", [](Json& u) { u.erase("url"); }, "Invalid protected download."},
      {"no grant", [](Json& u) { u.erase("grant"); }, "Invalid protected download."},
      {"a grant with a line break", [](Json& u) { u["grant"] = "g\r\nX-Other: 1"; }, "Invalid protected download."},
      {"an identity of 513 bytes", [](Json& u) { u["identity"] = std::string(513, 'a'); }, "Invalid protected file."},
      {"size -1", [](Json& u) { u["bytes"] = -1; }, "Invalid protected file."},
      {"size 64 MiB + 1", [](Json& u) { u["bytes"] = 64 * kMiB + 1; }, "Invalid protected file."},
      {"size 12.5", [](Json& u) { u["bytes"] = 12.5; }, "Invalid protected file."},
      {"size as text", [](Json& u) { u["bytes"] = "11"; }, "Invalid protected file."},
  };
  for (const std::string& lookAlike : diro::testing::lookAlikeHosts(host)) {
    // lookAlike is captured by value because the loop variable is gone when the change runs; host
    // and query live to the end of the test.
    cases.push_back({"host " + lookAlike,
                     [&, lookAlike](Json& u) { u["url"] = "https://" + lookAlike + "/diroDiravDownload" + query; },
                     "Invalid protected download."});
  }
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the changes from adding up. The text "11" is the true
    // length of the plain bytes, so that case fails for its type and not for its value.
    Json changed = unlocked;
    c.change(changed);
    EXPECT_EQ(failureOf(client_->download(changed)), c.failure) << c.name;
  }
  EXPECT_EQ(downloads(), 0u);
  // The address as written, with the port named, is the endpoint.
  Json explicitPort = unlocked;
  explicitPort["url"] = "https://" + host + ":443/diroDiravDownload" + query;
  EXPECT_EQ(platform::asString(run(client_->download(explicitPort))), "plain bytes");
}

TEST_F(DiravDownloadTest, EachWaitOfARangeIsBoundedByThirtySeconds) {
  const Json unlocked = unlockedCloudFile(patterned(1000));
  // Starts a download, waits until it is `stalled`, and lets 30 s pass on the clock, the last
  // millisecond alone.
  auto timedOut = [&](const std::function<bool()>& stalled) {
    auto download = startTask(client_->download(unlocked));
    EXPECT_TRUE(platform::pumpMainLoopUntil(stalled, std::chrono::seconds(10)));
    platform::drainMainLoop();
    // 29999 ms must leave the download waiting and one more must end it, which pins the limit from
    // both sides. Draining the loop before each check lets queued work run first.
    clock_.advance(std::chrono::milliseconds(29999));
    platform::drainMainLoop();
    EXPECT_FALSE(download.done());
    clock_.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(download.finish());
    return download.failure();
  };
  // The headers do not come.
  account_.backend.holdNext(FakeDiravService::kDownload);
  EXPECT_EQ(timedOut([this] { return account_.backend.heldCount(FakeDiravService::kDownload) > 0; }),
            "The protected download timed out.");
  // Lets go of the held request before the second case, which needs its headers to arrive so that
  // the wait is for the body.
  account_.backend.release(FakeDiravService::kDownload);
  // The body stops halfway.
  dirav_.scriptRange(FakeDiravRangeFault::pausedBody);
  EXPECT_EQ(timedOut([this] { return dirav_.bodyPaused(); }), "The protected download timed out.");
}

TEST_F(DiravDownloadTest, ARangeNeedsAnIdentityTokenAndTheGrantOfThatFile) {
  const Json unlocked = unlockedCloudFile("plain bytes");
  DiroDiravClientSetup setup;
  setup.uid = uid();
  // The account counts as current, so the missing token is the one reason left for the refusal.
  setup.isCurrentAccount = [] { return true; };
  setup.idToken = []() -> platform::Task<std::optional<std::string>> { co_return std::nullopt; };
  auto tokenless = DiroDiravClient::create(std::move(setup), dependencies());
  EXPECT_EQ(failureOf(tokenless->download(unlocked)), "Sign in to download protected files.");
  EXPECT_EQ(downloads(), 0u);

  // The grant of one file does not open another.
  const Json other = unlockedCloudFile("other bytes", "file2");
  // Address, identity and size stay those of file2; the grant alone comes from the first file.
  Json crossed = other;
  crossed["grant"] = unlocked["grant"];
  EXPECT_EQ(failureOf(client_->download(crossed)), "Protected file unavailable.");
  // A grant runs out.
  clock_.advance(FakeDiravService::kGrantLifetime + std::chrono::seconds(1));
  EXPECT_EQ(failureOf(client_->download(unlocked)), "Protected file unavailable.");
}

}  // namespace
}  // namespace diro::protection
