/*
 * Runs the website discovery client, its site and entry types, and the history store with its
 * controller against a fake backend, a temporary directory and a hand-moved clock. One fixture
 * drives SurferClient through requests to the backend; the other gives SurferController a stubbed
 * discovery, so that just saving and choosing are exercised. Both keep signedIn as a field that
 * the tested code reads through a callback, so a test changes the account by assigning it.
 * Coroutines progress while the main loop is pumped, and failures are compared by their whole
 * text.
 */
#include <diro/browser/surfer_client.h>
#include <diro/browser/surfer_store.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/testing/fake_ostrel_backend.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace diro::browser {
namespace {

using namespace std::chrono_literals;
using platform::Json;
using platform::OrderedJson;
using platform::Task;
using diro::testing::FakeOstrelBackend;
using diro::testing::JsonScriptedReply;

constexpr const char* kSurferPath = diro::testing::kOstrelSurferPath;

std::string canonicalOrError(const std::string& address) {
  try {
    return surferCanonicalUrl(address);
  } catch (const FormatError& error) {
    return error.what();
  }
}

TEST(SurferSiteTest, CanonicalAddressTable) {
  const std::string refused = "Dodure requires a public HTTPS website.";
  struct Case {
    const char* address;
    std::string canonical;
  };
  // The first row shows many rules at once: the host goes to lower case, the slashes at the end
  // and the fragment go, utm_source is dropped, and the rest is sorted by name and then value,
  // giving a=1, a=3, b=2. The second row feeds that result back in and must get it unchanged.
  // Names starting with utm_ go in either letter case, but a plain utm stays. Percent escapes and
  // plus signs are kept as written, since decoding a%2Fb would change the text of the query.
  const Case cases[] = {
      {"https://WWW.Example.COM/a/b//?utm_source=x&b=2&a=3&a=1#frag",
       "https://www.example.com/a/b?a=1&a=3&b=2"},
      {"https://www.example.com/a/b?a=1&a=3&b=2", "https://www.example.com/a/b?a=1&a=3&b=2"},
      {"https://www.example.com", "https://www.example.com/"},
      {"https://www.example.com/", "https://www.example.com/"},
      {"https://www.example.com/?UTM_Campaign=x&utm=keep", "https://www.example.com/?utm=keep"},
      {"https://www.example.com/?fbclid=1&gclid=2&dclid=3&msclkid=4&mc_cid=5&mc_eid=6&q=a+b",
       "https://www.example.com/?q=a+b"},
      {"https://www.example.com/?q=%C3%A9t%C3%A9&x=a%2Fb", "https://www.example.com/?q=%C3%A9t%C3%A9&x=a%2Fb"},
      {"https://www.example.com:443/x", "https://www.example.com/x"},
      // The public address rule comes first: a host ending in "." is no public address.
      {"https://www.example.com./x", refused},
      {"https://www.example.com:8443/", refused},
      {"https://user@www.example.com/", refused},
      {"https://93.184.216.34/", refused},
      {"http://www.example.com/", refused},
  };
  for (const Case& c : cases) EXPECT_EQ(canonicalOrError(c.address), c.canonical) << c.address;
  // The prefix is 24 characters long, so the address has exactly 4096; with one more it is
  // refused.
  const std::string longPath = "https://www.example.com/" + std::string(4096 - 24, 'a');
  EXPECT_EQ(canonicalOrError(longPath).size(), longPath.size());
  EXPECT_EQ(canonicalOrError(longPath + "a"), refused);
  auto a = SurferSite::make("A", "https://WWW.Example.COM/a//?b=2&a=1", "why");
  auto b = SurferSite::make("B", "https://www.example.com/a?a=1&b=2", "why");
  EXPECT_EQ(a->urlHash(), b->urlHash());
  EXPECT_EQ(a->urlHash().size(), 64u);
}

TEST(SurferSiteTest, SurveySitesAreNotUseful) {
  struct Case {
    const char* title;
    const char* url;
    bool useful;
  };
  // The word survey in a title doesn't disqualify a site by itself, as the design course shows;
  // the refused rows have a title about being paid for surveys, or the word inside the host name.
  // Letter case makes no difference.
  const Case cases[] = {
      {"Learn piano", "https://www.example.com/piano", true},
      {"Earn cash with SURVEYS", "https://www.example.com/", false},
      {"Paid survey hub", "https://www.example.com/", false},
      {"Cooking", "https://mysurveyplace.example.com/", false},
      {"Survey design course", "https://www.example.com/", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SurferSite::make(c.title, c.url, "A reason.")->usefulDestination(), c.useful) << c.title;
  }
  EXPECT_THROW(SurferSite::make("", "https://www.example.com/", "why"), FormatError);
  EXPECT_THROW(SurferSite::make("t", "https://www.example.com/", std::string(1201, 'w')), FormatError);
  EXPECT_NO_THROW(SurferSite::make(std::string(512, 't'), "https://www.example.com/", std::string(1200, 'w')));
}

TEST(SurferSiteTest, EntriesReadAndWriteTheirTimes) {
  // The row has no disposedAt, which reads as unset and is written back as an explicit null. With
  // openedAt null as well, the entry counts as unused.
  const Json row{{"url", "https://www.example.com/"}, {"title", "T"}, {"why", "W"},
                 {"discoveredAt", "2026-12-18T01:02:03.000Z"}, {"openedAt", nullptr},
                 {"bookmarked", false}};
  const auto entry = SurferEntry::fromJson(row);
  EXPECT_TRUE(entry->unused());
  EXPECT_EQ(entry->toJson().dump(),
            R"({"url":"https://www.example.com/","title":"T","why":"W","discoveredAt":"2026-12-18T01:02:03.000Z","openedAt":null,"disposedAt":null,"bookmarked":false})");
  Json bad = row;
  // Neither a text nor a number is converted: bookmarked must be a JSON boolean, and openedAt a
  // time text or null.
  bad["bookmarked"] = "false";
  EXPECT_THROW(SurferEntry::fromJson(bad), FormatError);
  bad = row;
  bad["openedAt"] = 5;
  EXPECT_THROW(SurferEntry::fromJson(bad), FormatError);
}

// The discovery endpoint of the assistant backend, answering with the sites a test sets.
class SurferDiscoveryTest : public ::testing::Test {
 protected:
  SurferDiscoveryTest() {
    backend.addSurferRoute([this] {
      OrderedJson list = OrderedJson::array();
      for (const OrderedJson& site : sites) list.push_back(site);
      return list;
    });
  }

  std::unique_ptr<SurferClient> makeClient() {
    SurferClientDependencies dependencies;
    dependencies.base = backend.origin();
    dependencies.makeHttpClient = backend.httpClientFactory();
    dependencies.clock = &clock;
    dependencies.log = [this](const std::string& line) { log.push_back(line); };
    // The context claims 9000 words, more than the client reports in its log, and the token is
    // padded with spaces that the header test expects to be gone. signedIn is looked up at each
    // call, so changing it takes effect in a client already made.
    return std::make_unique<SurferClient>(
        [this](std::string question) -> Task<Json> {
          questions.push_back(question);
          Json context{{"personal_ul", Json::array({"notes"})}, {"personal_ul_word_count", 9000}};
          // The key is there only when it has padding to carry, so the first nonempty padding also
          // adds the bytes of the key itself.
          if (!contextPadding.empty()) context["padding"] = contextPadding;
          co_return context;
        },
        [this] { return signedIn; }, "uid-ada",
        []() -> Task<std::string> { co_return std::string("  uid-ada  "); }, dependencies);
  }

  // Starts a discovery with an empty history whose reply the backend holds under `hold`, and
  // waits until it is held; the failure's text (or "found") lands later.
  std::shared_ptr<std::optional<std::string>> startHeldDiscovery(SurferClient& client, const std::string& hold) {
    JsonScriptedReply held;
    held.hold = hold;
    backend.scriptNext(kSurferPath, held);
    auto outcome = std::make_shared<std::optional<std::string>>();
    // The lambda captures nothing and takes what it needs as parameters, because those are kept in
    // the coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement. The outcome is shared between that frame and the test; the client is just a
    // reference and must outlive the task.
    platform::spawn([](SurferClient& c, std::shared_ptr<std::optional<std::string>> out) -> Task<void> {
      try {
        Task<std::vector<SurferSiteRef>> asking = c.discover({});
        co_await std::move(asking);
        *out = "found";
      } catch (const std::exception& error) {
        *out = error.what();
      }
    }(client, outcome));
    // Returning before the request is held would let close or a clock step run against a discovery
    // that hasn't reached the backend.
    EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return backend.heldCount(hold) == 1; }, 5000ms));
    return outcome;
  }

  // The sites, or the failure's text.
  std::string discover(SurferClient& client, std::vector<SurferEntryRef> entries = {}) {
    try {
      const auto found = platform::runUntilComplete(client.discover(std::move(entries)));
      std::string urls;
      for (const auto& site : found) urls += site->url() + " ";
      return urls;
    } catch (const std::exception& error) {
      return error.what();
    }
  }

  static OrderedJson site(int i) { return FakeOstrelBackend::surferSite(i); }

  static std::vector<SurferEntryRef> history(int count) {
    std::vector<SurferEntryRef> entries;
    for (int i = 0; i < count; ++i) {
      entries.push_back(std::make_shared<const SurferEntry>(SurferSite::fromJson(Json::parse(site(1000 + i).dump())),
                                                            platform::UtcTime{}));
    }
    return entries;
  }

  platform::ManualClock clock;
  FakeOstrelBackend backend;
  std::vector<OrderedJson> sites{site(1), site(2)};
  std::optional<std::string> signedIn = "uid-ada";
  std::vector<std::string> questions;
  std::vector<std::string> log;
  // Travels in the context, to bring a request to a size.
  std::string contextPadding;
};

TEST_F(SurferDiscoveryTest, ADiscoverySendsTheContextAndTheHistory) {
  auto client = makeClient();
  auto entries = history(2);
  entries[0] = std::make_shared<const SurferEntry>(entries[0]->copyWith({.openedAt = platform::UtcTime{}}));
  EXPECT_EQ(discover(*client, entries), "https://site1.example.com/ https://site2.example.com/ ");
  const OrderedJson sent = backend.requestBodies(kSurferPath).at(0);
  EXPECT_EQ(sent.at("context").at("personal_ul_word_count"), 9000);
  // previous leads with site1001, the unused one, although site1000 comes first in the list;
  // history starts with site1000, marked as used and identified by its hash.
  EXPECT_EQ(sent.at("previous").at(0), (OrderedJson{{"url", "https://site1001.example.com/"}, {"used", false}}));
  EXPECT_EQ(sent.at("history").at(0).at("used"), true);
  EXPECT_EQ(sent.at("history").at(0).at("hash"), entries[0]->site()->urlHash());
  EXPECT_EQ(backend.requests(kSurferPath).at(0).headers.get("X-Firebase-Auth"), "uid-ada");
  EXPECT_EQ(log.front(), "DIRO_SURFER discovery_start");
  // The count sent stays 9000 as given, but the log reports 5000; a reply whose corpusWords lies
  // above that is refused as well.
  EXPECT_NE(std::find(log.begin(), log.end(), "DIRO_SURFER context_ready words=5000"), log.end());
  EXPECT_EQ(log.back(), "DIRO_SURFER discovery_ready sites=2");
  // Request ids differ within one microsecond.
  discover(*client);
  // The manual clock stands still between the two discoveries, so its time alone can't be what
  // tells the ids apart.
  EXPECT_NE(backend.requestBodies(kSurferPath).at(1).at("requestId"), sent.at("requestId"));
}

TEST_F(SurferDiscoveryTest, TheTopicFollowsTheHistorysSize) {
  auto client = makeClient();
  // The sizes sit at steps of 25: 24 entries still get the first topic, 25 the second, and 125 the
  // first again. With 100 giving another topic below, this fits five topics in turn, as 125 / 25 =
  // 5 wraps to 0.
  for (int size : {24, 25, 125}) discover(*client, history(size));
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[0], "Discover useful websites for goals personal financial success business opportunities.");
  EXPECT_EQ(questions[1], "Discover useful websites for learning skills courses specialist research.");
  EXPECT_EQ(questions[2], questions[0]);
  EXPECT_EQ(SurferClient::question(100), "Discover useful websites for networking meeting people events relationships.");
}

TEST_F(SurferDiscoveryTest, RepliesAreCheckedStrictly) {
  const std::string invalid = "Invalid Dodure discovery response.";
  struct Case {
    const char* name;
    JsonScriptedReply reply;
    std::string outcome;
  };
  auto edit = [](std::function<void(OrderedJson&)> change) {
    JsonScriptedReply reply;
    reply.edit = [change](OrderedJson& answer, const OrderedJson&) { change(answer); };
    return reply;
  };
  JsonScriptedReply exact = edit([](OrderedJson&) {});
  exact.paddedTo = 262144;
  JsonScriptedReply over = edit([](OrderedJson&) {});
  over.paddedTo = 262145;
  JsonScriptedReply moved;
  moved.status = 302;
  moved.json = OrderedJson::object();
  JsonScriptedReply missing;
  missing.status = 404;
  missing.json = OrderedJson::object();
  JsonScriptedReply tooLarge;
  tooLarge.status = 413;
  tooLarge.json = OrderedJson::object();
  // The backend already lists 2 sites, so 24 more make 26. corpusWords must be an integer, so 12.0
  // fails for its type although 12 lies in the range. The local address fails with the address
  // rule's own text, not with the one for a malformed reply.
  const Case cases[] = {
      {"26 sites", edit([](OrderedJson& a) {
         for (int i = 0; i < 24; ++i) a["sites"].push_back(site(10 + i));
       }), invalid},
      {"corpusWords 0", edit([](OrderedJson& a) { a["corpusWords"] = 0; }), invalid},
      {"corpusWords 5,001", edit([](OrderedJson& a) { a["corpusWords"] = 5001; }), invalid},
      {"corpusWords 12.0", edit([](OrderedJson& a) { a["corpusWords"] = 12.0; }), invalid},
      {"another requestId", edit([](OrderedJson& a) { a["requestId"] = "1-1"; }), invalid},
      {"another protocol", edit([](OrderedJson& a) { a["protocol"] = "ostrel.surfer.v2"; }), invalid},
      {"a site on a local name", edit([](OrderedJson& a) { a["sites"][0]["url"] = "https://nas.local/"; }),
       "Dodure requires a public HTTPS website."},
      {"262,144 bytes", exact, "https://site1.example.com/ https://site2.example.com/ "},
      {"262,145 bytes", over, "Dodure response is too large."},
      {"a 302", moved, "Dodure could not complete discovery. Try again."},
      {"a 404", missing, "Dodure discovery is not available on the backend yet."},
      {"a 413", tooLarge,
       "The full Dodure history is too large for this request. Your saved history is retained."},
  };
  for (const Case& c : cases) {
    auto client = makeClient();
    backend.scriptNext(kSurferPath, c.reply);
    EXPECT_EQ(discover(*client), c.outcome) << c.name;
  }
}

TEST_F(SurferDiscoveryTest, ClosingAbortsARunningExchange) {
  auto client = makeClient();
  auto outcome = startHeldDiscovery(*client, "late");
  // Closing alone settles the waiting discovery; the held reply isn't released. The backend then
  // sees the connection end before it has answered, and a later discovery on the closed client
  // fails with the same text.
  client->close();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return outcome->has_value(); }, 5000ms));
  EXPECT_EQ(**outcome, "Dodure account changed or session ended.");
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return backend.requestsClosedBeforeAnswer() == 1; }, 5000ms));
  EXPECT_EQ(discover(*client), "Dodure account changed or session ended.");
}

TEST_F(SurferDiscoveryTest, ARequestOfTenMillionBytesGoesAndOneByteMoreStaysHome) {
  auto client = makeClient();
  const auto entries = history(3);
  // The first request carries some padding already, so that the key and quotes around it are part
  // of the measured size. After that, each letter adds one byte: a first body of 3,000 bytes would
  // get 9,997,000 letters more and come out at 10,000,000.
  contextPadding.assign(1000, 'p');
  ASSERT_EQ(discover(*client, entries), "https://site1.example.com/ https://site2.example.com/ ");
  const std::size_t sent = backend.requests(kSurferPath).at(0).body.size();
  ASSERT_LT(sent, kSurferRequestLimit);
  contextPadding.append(kSurferRequestLimit - sent, 'p');
  ASSERT_EQ(discover(*client, entries), "https://site1.example.com/ https://site2.example.com/ ");
  EXPECT_EQ(backend.requests(kSurferPath).at(1).body.size(), 10'000'000u);
  contextPadding.push_back('p');
  EXPECT_EQ(discover(*client, entries),
            "The full Dodure history is too large for this request. Your saved history is retained.");
  EXPECT_EQ(backend.requestCount(kSurferPath), 2u) << "nothing was sent";
}

TEST_F(SurferDiscoveryTest, AnExchangeWithoutAnAnswerEndsAtNinetySeconds) {
  auto client = makeClient();
  auto outcome = startHeldDiscovery(*client, "slow");
  clock.advance(89999ms);
  // The condition is never true, so this pumps the loop for the full 50 ms of real time and gives
  // a timeout that fired too early the chance to show up.
  platform::pumpMainLoopUntil([] { return false; }, 50ms);
  EXPECT_FALSE(outcome->has_value());
  clock.advance(1ms);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return outcome->has_value(); }, 5000ms));
  EXPECT_EQ(**outcome, "Dodure discovery timed out.");
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return backend.requestsClosedBeforeAnswer() == 1; }, 5000ms))
      << "the request was aborted";
  backend.release("slow");
}

TEST_F(SurferDiscoveryTest, AnotherAccountStopsTheDiscovery) {
  auto client = makeClient();
  signedIn = "uid-bob";
  EXPECT_EQ(discover(*client), "Dodure account changed or session ended.");
  EXPECT_EQ(backend.requestCount(kSurferPath), 0u);
}

// ---- history store and recommendations ------------------------------------------------

class SurferStoreTest : public ::testing::Test {
 protected:
  std::shared_ptr<SurferController> makeController() {
    // The discovery is a stub that counts its calls and notes how many entries it was shown, so
    // tests can tell a new search from a reuse of saved sites.
    auto controller = std::make_shared<SurferController>(
        [this](std::vector<SurferEntryRef> entries) -> Task<std::vector<SurferSiteRef>> {
          ++discoveries;
          seenHistory = entries.size();
          std::vector<SurferSiteRef> found;
          for (const Json& site : proposed) found.push_back(SurferSite::fromJson(site));
          co_return found;
        },
        [this] { return signedIn; }, "uid-ada", store, &clock);
    controllers.push_back(controller);
    return controller;
  }

  std::string run(Task<void> task) {
    try {
      platform::runUntilComplete(std::move(task));
      return "";
    } catch (const std::exception& error) {
      return error.what();
    }
  }

  Json file() const {
    std::ifstream in(store->path());
    return Json::parse(in);
  }

  static Json site(const std::string& host, const std::string& title = "A site") {
    return Json{{"url", "https://" + host + "/"}, {"title", title}, {"why", "Because."}};
  }

  diro::testing::TemporaryDirectory home{"surfer-store"};
  std::shared_ptr<SurferFileStore> store = SurferFileStore::forOwner("uid-ada", home.path());
  platform::ManualClock clock;
  std::optional<std::string> signedIn = "uid-ada";
  std::vector<Json> proposed{site("one.example.com"), site("two.example.com"),
                             site("paid.example.com", "Paid surveys daily")};
  int discoveries = 0;
  std::size_t seenHistory = 0;
  // Declared last and so destroyed first, while the clock they point to and the fixture fields
  // their callbacks read still exist.
  std::vector<std::shared_ptr<SurferController>> controllers;
};

TEST_F(SurferStoreTest, TheFirstRecommendationsDiscoverAndSaveInOrder) {
  auto controller = makeController();
  EXPECT_EQ(run(controller->recommendations()), "");
  ASSERT_EQ(controller->freshEntries().size(), 2u);
  EXPECT_EQ(controller->freshEntries()[0]->site()->url(), "https://one.example.com/");
  const Json saved = file();
  EXPECT_EQ(saved.at("protocol"), "ostrel.surfer.history.v1");
  EXPECT_EQ(saved.at("owner"), "uid-ada");
  ASSERT_EQ(saved.at("entries").size(), 2u);  // survey sites are never kept
  EXPECT_EQ(saved.at("entries")[1].at("url"), "https://two.example.com/");
  EXPECT_EQ(store->path().filename().string().size(), 64u + 5u);
  struct stat info {};
  ASSERT_EQ(::stat(store->path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(store->path().parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // A save writes the new text beside the old file and then renames it into place, so nothing may
  // be left under the .tmp name.
  EXPECT_FALSE(std::filesystem::exists(store->path().string() + ".tmp"));
  // With recommendations left, nothing is discovered.
  EXPECT_EQ(run(controller->recommendations()), "");
  EXPECT_EQ(discoveries, 1);
}

TEST_F(SurferStoreTest, OnlyKnownOrSurveySitesFindNothingFresh) {
  auto controller = makeController();
  run(controller->recommendations());
  // Without an address, discard skips all fresh entries, but they stay in the history, as
  // seenHistory shows at the end.
  run(controller->discard());
  EXPECT_TRUE(controller->freshEntries().empty());
  // One site is known from before, though skipped, and the other has survey in its host, so two
  // proposals leave nothing fresh. The caller gets the exact reason, while discoveryFailure holds
  // a more general text.
  proposed = {site("one.example.com"), site("www.surveyjobs.example.com")};
  EXPECT_EQ(run(controller->recommendations()), "No fresh Dodure websites were found. Tap to try again.");
  EXPECT_EQ(controller->discoveryFailure(), "Could not find or save fresh websites. Tap Dodure to try again.");
  EXPECT_EQ(seenHistory, 2u);
}

TEST_F(SurferStoreTest, ASaveKeepsMarksAlreadyOnDisk) {
  auto controller = makeController();
  run(controller->recommendations());
  Json stale = file();  // as a writer that read the history before the marks below
  // next chooses the entry that markOpened then stamps. This address lacks its final slash and the
  // one to bookmark has capitals, so both are matched by canonical form and not letter by letter.
  ASSERT_TRUE(platform::runUntilComplete(controller->next("https://one.example.com")));
  run(controller->markOpened());
  run(controller->setBookmarked("https://TWO.example.com/"));
  const std::string openedAt = file().at("entries")[0].at("openedAt");
  // The stale writer opens the first entry later and skips the second, unbookmarked.
  stale["entries"][0]["openedAt"] = "2030-01-01T00:00:00.000Z";
  stale["entries"][1]["disposedAt"] = "2030-01-01T00:00:00.000Z";
  // The write merges with the file rather than replacing it. The opening time on disk wins over
  // the later 2030 one, the bookmark survives the stale false, and disposedAt is taken over
  // because the file had none.
  EXPECT_EQ(run(store->write(stale, [] { return true; })), "");
  const Json saved = file();
  EXPECT_EQ(saved.at("entries")[0].at("openedAt"), openedAt);
  EXPECT_EQ(saved.at("entries")[1].at("bookmarked"), true);
  EXPECT_EQ(saved.at("entries")[1].at("disposedAt"), "2030-01-01T00:00:00.000Z");
  // A second controller sees the merged history.
  auto other = makeController();
  EXPECT_EQ(run(other->discard()), "");
  EXPECT_EQ(file().at("entries")[1].at("bookmarked"), true);
}

TEST_F(SurferStoreTest, RowsOfOneWebsiteMakeTheHistoryUnreadable) {
  std::filesystem::create_directories(store->path().parent_path());
  const Json row{{"url", "https://one.example.com/"}, {"title", "T"}, {"why", "W"},
                 {"discoveredAt", "2026-12-18T01:02:03.000Z"}, {"openedAt", nullptr},
                 {"disposedAt", nullptr}, {"bookmarked", false}};
  Json twin = row;
  // Host case is the only difference, so both rows have one canonical address, and the whole
  // history is refused instead of one row being dropped.
  twin["url"] = "https://ONE.example.com/";
  std::ofstream(store->path()) << Json{{"protocol", "ostrel.surfer.history.v1"}, {"owner", "uid-ada"},
                                       {"entries", Json::array({row, twin})}}.dump();
  auto controller = makeController();
  EXPECT_EQ(run(controller->recommendations()), "Duplicate Dodure history.");
  // Opening the stream truncates the old file. The same controller reads it again and now stumbles
  // over the owner, so the earlier failure wasn't simply repeated.
  std::ofstream(store->path()) << Json{{"protocol", "ostrel.surfer.history.v1"}, {"owner", "uid-bob"},
                                       {"entries", Json::array()}}.dump();
  EXPECT_EQ(run(controller->recommendations()), "Dodure history could not be read.");
}

TEST_F(SurferStoreTest, AnAccountChangeBeforeTheRenameLeavesTheOldFile) {
  auto controller = makeController();
  run(controller->recommendations());
  const Json before = file();
  Json document = before;
  document["entries"].push_back(Json{{"url", "https://three.example.com/"}, {"title", "T"}, {"why", "W"},
                                     {"discoveredAt", "2026-12-18T01:02:03.000Z"}, {"openedAt", nullptr},
                                     {"disposedAt", nullptr}, {"bookmarked", false}});
  // Still the owner when the save starts and when the new file is written, not at the rename.
  int asked = 0;
  // The callback says yes at counts 1 and 2 and no at 3, the question asked before the rename.
  // Exactly three questions are expected, so adding or removing an ownership check in write
  // changes this test.
  EXPECT_EQ(run(store->write(document, [&asked] { return ++asked < 3; })), "Dodure save was canceled.");
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(file(), before);
  EXPECT_FALSE(std::filesystem::exists(store->path().string() + ".tmp"));
  // A canceled save leaves nothing that blocks the next: the same document goes through and brings
  // the entries from 2 to 3.
  EXPECT_EQ(run(store->write(document, [] { return true; })), "");
  EXPECT_EQ(file().at("entries").size(), 3u);
}

TEST_F(SurferStoreTest, ChoosingHoldsOtherActionsUntilReleased) {
  auto controller = makeController();
  run(controller->recommendations());
  ASSERT_TRUE(platform::runUntilComplete(controller->next("https://one.example.com/")));
  // The first entry stays chosen, so a second choice yields null and the discard below changes
  // nothing until release is called.
  EXPECT_EQ(platform::runUntilComplete(controller->next("https://two.example.com/")), nullptr);
  run(controller->discard("https://two.example.com/"));
  EXPECT_EQ(controller->freshEntries().size(), 2u);
  controller->release();
  run(controller->discard("https://two.example.com/"));
  EXPECT_EQ(controller->freshEntries().size(), 1u);
  // A skipped site is no recommendation any more.
  EXPECT_EQ(platform::runUntilComplete(controller->next("https://two.example.com/")), nullptr);
  // One fresh entry is still left, so this refusal comes from the account check and not from
  // running out of recommendations.
  signedIn = "uid-bob";
  EXPECT_EQ(run(controller->recommendations()), "Dodure account changed or session ended.");
}

}  // namespace
}  // namespace diro::browser
