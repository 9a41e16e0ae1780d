/*
 * Follows a job search through DiroJobsService: the checks on the request, the payload sent, the
 * reading of the reply and the handling of an account change. The fixture registers a fake
 * searchDiroJobs function that stores the payload in sent_ and answers with reply_, so a test sets
 * reply_ before searching and looks at sent_ afterwards. The normalising of application links is
 * tested directly, and the last test gives the service a hand-made call instead of a signed-in
 * account.
 */
#include <diro/jobs/jobs_service.h>

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/jobs/testing/signed_in_jobs_service.h>
#include <diro/platform/errors.h>
#include <diro/testing/failure_of.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace diro::jobs {
namespace {

using namespace std::chrono_literals;
using accounts::testing::SignedInTestAccount;
using platform::Json;
using testing::FakeCallableRequest;
using testing::FakeFirebaseBackend;
using testing::failureOf;

// Holds just the members that an accepted listing needs; tests add remote, salary or
// employerWebsite where they matter.
Json listing(const std::string& id, const std::string& applyUrl = "https://jobs.example.com/apply/1") {
  return Json{{"id", id}, {"title", "Baker"}, {"employer", "Bread Co"}, {"applyUrl", applyUrl}};
}

// The cursor is a Json value and not a string so that tests can send null or a number in its
// place.
Json page(Json jobs, Json cursor = "") { return Json{{"jobs", std::move(jobs)}, {"cursor", std::move(cursor)}}; }

class JobsServiceTest : public ::testing::Test {
 protected:
  JobsServiceTest() {
    // The handler captures the fixture and reads reply_ at each call, so one service can be given
    // a different reply for every search.
    account_.backend.function("searchDiroJobs", [this](const FakeCallableRequest& call) {
      sent_ = call.data;
      return FakeFirebaseBackend::result(reply_);
    });
  }

  DiroJobsService service() { return testing::signedInJobsService(account_); }

  SignedInTestAccount account_;
  Json reply_ = page(Json::array());
  std::optional<Json> sent_;
};

TEST_F(JobsServiceTest, RequestChecksTable) {
  // 99 ASCII letters plus one emoji make 100 code points, but 101 UTF-16 units and 103 bytes. That
  // such keywords are accepted shows that the limit of 100 counts code points.
  const std::string bmp99(99, 'a');
  struct Case {
    const char* name;
    std::string zip;
    std::string keywords;
    int radius;
    std::string type;
    const char* failure;
  };
  // The fullwidth digits are digits to Unicode but not ASCII, and are refused. A line feed at the
  // end of the keywords is refused too, not trimmed away like the blanks around "bread" further
  // down.
  const Case cases[] = {
      {"zip with blanks around", "  11954 ", "", 25, "", ""},
      {"four digits", "1195", "", 25, "", "Enter a five-digit US ZIP code."},
      {"six digits", "119544", "", 25, "", "Enter a five-digit US ZIP code."},
      {"blank inside", "119 54", "", 25, "", "Enter a five-digit US ZIP code."},
      {"fullwidth digits", "\xEF\xBC\x91\xEF\xBC\x91\xEF\xBC\x99\xEF\xBC\x95\xEF\xBC\x94", "", 25, "",
       "Enter a five-digit US ZIP code."},
      {"100 code points with one outside the BMP", "11954", bmp99 + "\xF0\x9F\x98\x80", 25, "", ""},
      {"101 code points", "11954", bmp99 + "b\xF0\x9F\x98\x80", 25, "", "Choose valid search filters."},
      {"keywords ending in a line feed", "11954", "baker\n", 25, "", "Choose valid search filters."},
      {"radius 15", "11954", "", 15, "", "Choose valid search filters."},
      {"lower-case type", "11954", "", 25, "fulltime", "Choose valid search filters."},
      {"upper-case type", "11954", "", 50, "FULLTIME", ""},
  };
  DiroJobsService jobs = service();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, or the payload of an earlier accepted search would look like one sent
    // by a refused search.
    sent_.reset();
    EXPECT_EQ(failureOf(jobs.search(c.zip, c.keywords, false, c.radius, c.type)), c.failure);
    EXPECT_EQ(sent_.has_value(), std::string(c.failure).empty()) << "refused requests never leave the phone";
  }
  platform::runUntilComplete(jobs.search(" 11954\t", "  bread  ", true, 10, "INTERN", "next"));
  ASSERT_TRUE(sent_);
  // Compares the whole map, so a missing, renamed or additional member fails. Zip and keywords
  // arrive trimmed; the tab behind the zip counts as a blank.
  EXPECT_EQ(*sent_, (Json{{"zip", "11954"}, {"keywords", "bread"}, {"radiusMiles", 10},
                          {"employmentType", "INTERN"}, {"remoteOnly", true}, {"cursor", "next"}}));
}

TEST_F(JobsServiceTest, ReplyAndListingTable) {
  // Every listing here is valid by itself, so the page can only be refused for their number.
  Json eleven = Json::array();
  for (int i = 0; i < 11; ++i) eleven.push_back(listing(std::to_string(i)));
  Json salary401 = listing("s");
  salary401["salary"] = std::string(401, 's');
  struct Case {
    const char* name;
    Json reply;
    const char* failure;
  };
  // The sentence tells the level at which reading stopped: the page, a listing, or a text inside a
  // listing. One bad listing fails the whole search; it is not skipped.
  const Case cases[] = {
      {"eleven listings", page(eleven), "Job search returned an unreadable response."},
      {"null cursor", page(Json::array(), nullptr), "Job search returned an unreadable response."},
      {"numeric cursor", page(Json::array(), 3), "Job search returned an unreadable response."},
      {"not a map", Json::array(), "Job search returned an unreadable response."},
      {"empty page", page(Json::array()), ""},
      {"http link", page(Json::array({listing("1", "http://jobs.example.com/a")})), "Invalid job listing."},
      {"user info", page(Json::array({listing("1", "https://me@jobs.example.com/a")})), "Invalid job listing."},
      {"port 8443", page(Json::array({listing("1", "https://jobs.example.com:8443/a")})), "Invalid job listing."},
      {"dot-less host", page(Json::array({listing("1", "https://localhost/a")})), "Invalid job listing."},
      {"listing not a map", page(Json::array({"job"})), "Invalid job listing."},
      {"salary of 401", page(Json::array({salary401})), "Invalid job information."},
  };
  DiroJobsService jobs = service();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reply_ = c.reply;
    EXPECT_EQ(failureOf(jobs.search("11954", "", false)), c.failure);
  }
}

// Only the host is lowered, since paths and queries can be case-sensitive. An empty user part, the
// default port 443 and the fragment are dropped, and percent escapes stay as they are. A user part
// with a name in it is not dropped but refused, as the table above shows.
TEST(JobsApplicationUri, TheNormalisedFormLowersTheHostAndDropsWhatNamesNothing) {
  struct Case {
    const char* given;
    const char* normalised;
  };
  const Case cases[] = {
      {"https://Jobs.Example.COM/Apply?Id=7", "https://jobs.example.com/Apply?Id=7"},
      {"https://@jobs.example.com/a", "https://jobs.example.com/a"},
      {"https://@JOBS.example.com:443/a#top", "https://jobs.example.com/a#top"},
      {"https://jobs.example.com/a%20b?q=1", "https://jobs.example.com/a%20b?q=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(diroJobsApplicationUri(Json(c.given)), c.normalised) << c.given;
}

TEST_F(JobsServiceTest, ListingsAreReadWithTheirRules) {
  Json job = listing("7", "https://jobs.example.com:443/apply?id=7");
  // The text "true", not the boolean, so the listing must not count as remote.
  job["remote"] = "true";
  job["salary"] = nullptr;
  // An unusable employer website becomes an empty string and the listing stays, whereas an
  // unusable applyUrl refuses the listing.
  job["employerWebsite"] = "ftp://bread.example.com";
  Json other = listing("8");
  other["remote"] = true;
  other["employerWebsite"] = "https://bread.example.com/";
  reply_ = page(Json::array({job, other}), "cursor-2");
  DiroJobsResult result = platform::runUntilComplete(service().search("11954", "", false));
  ASSERT_EQ(result.jobs.size(), 2u);
  EXPECT_EQ(result.jobs[0].applyUrl, "https://jobs.example.com/apply?id=7") << "the explicit port 443 is gone";
  EXPECT_FALSE(result.jobs[0].remote) << "only the boolean true is remote";
  EXPECT_EQ(result.jobs[0].salary, "");
  EXPECT_EQ(result.jobs[0].employerWebsite, "");
  EXPECT_TRUE(result.jobs[1].remote);
  EXPECT_EQ(result.jobs[1].employerWebsite, "https://bread.example.com/");
  EXPECT_EQ(result.cursor, "cursor-2");
  // The map form round-trips with its keys in order.
  EXPECT_EQ(DiroJob::fromMap(Json::parse(result.jobs[0].toMap().dump())), result.jobs[0]);
  // A map sorted by key would begin with "applyUrl", so this shows that the written order is kept.
  EXPECT_EQ(result.jobs[0].toMap().begin().key(), "id");
}

TEST_F(JobsServiceTest, AnAccountChangeDuringTheCallDropsTheReply) {
  reply_ = page(Json::array({listing("1")}));
  const std::string other = account_.backend.addAccount(accounts::DiroUsername::firebaseEmail("bea"),
                                                         SignedInTestAccount::kPassword);
  // Holds the reply back for 400 ms, which leaves time to switch accounts while the call is under
  // way.
  account_.backend.setDelay("searchDiroJobs", 400ms);
  DiroJobsService jobs = service();
  // Stands for "not finished yet". The coroutine replaces it with an empty string or an error
  // text, and the last wait watches for that.
  std::string failure = "pending";
  // Named, so the coroutine's captures outlive the wait.
  auto search = [&]() -> platform::Task<void> {
    try {
      co_await jobs.search("11954", "", false);
      failure = "";
    } catch (const std::exception& error) {
      failure = error.what();
    }
  };
  platform::spawn(search());
  // Waits until the backend has the request. Switching accounts earlier could stop the search
  // before it was sent, which is a different case.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return account_.backend.calls("searchDiroJobs").size() == 1; }, 5000ms));
  ASSERT_TRUE(platform::runUntilComplete(account_.controller->signIn("bea", SignedInTestAccount::kPassword)));
  EXPECT_EQ(account_.controller->uid(), other);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return failure != "pending"; }, 5000ms));
  // The reply itself is valid, so the account change is the only reason for refusing it.
  EXPECT_EQ(failure, "Account changed. Open Jobs again.");
  // The service still belongs to the first account, so a new search is refused at the start, with
  // a different sentence from the one for a change during the call.
  EXPECT_EQ(failureOf(jobs.search("11954", "", false)), "Sign in to search jobs.");
}

TEST(JobsServiceWithoutAccountTest, AnEmptyAccountIdServesTheCoordinatorsProbe) {
  Json reply = page(Json::array({listing("1")}));
  // The call ignores its arguments and returns the fixed reply at once, and the account check
  // always agrees. With those two given, an empty account id is no reason to refuse a search.
  DiroJobsService jobs("", [reply](std::string, Json) -> platform::Task<Json> { co_return reply; },
                       [] { return true; });
  DiroJobsResult result = platform::runUntilComplete(jobs.search("11954", "baker", false));
  ASSERT_EQ(result.jobs.size(), 1u);
  EXPECT_EQ(result.jobs[0].employer, "Bread Co");
}

}  // namespace
}  // namespace diro::jobs
