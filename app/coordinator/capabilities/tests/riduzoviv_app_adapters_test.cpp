// The app capabilities against the loopback chat, assistant, Vuruza and library services and
// scripted backend functions: their order, an answer from each, the account check in front of
// every call, the journaled phases of the report pipeline, and the Vuruza merge.

#include <diro/coordinator/riduzoviv_app_adapters.h>
#include <diro/platform/errors.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/fake_chat_service.h>
#include <diro/testing/fake_ostrel_backend.h>
#include <diro/vuruza/testing/fake_vuruza_service.h>

#include "study_client_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace diro::coordinator {
namespace {

using platform::OrderedJson;
using platform::runUntilComplete;
using testing::failureOf;

constexpr const char* kThreeD = diro::testing::FakeChatService::kThreeDPath;

// Eight lesson videos and more: "v0000000000".."v0000000011".
platform::Json lessonVideos(int count) {
  // Ids are padded to eleven characters: for i = 11 the two digits get eight zeros, giving
  // "v0000000011". An int has at most ten digits here, so the padding length never falls below
  // zero.
  platform::Json videos = platform::Json::array();
  for (int i = 0; i < count; ++i) {
    std::string id = std::to_string(i);
    videos.push_back({{"id", "v" + std::string(10 - id.size(), '0') + id},
                      {"title", "Lesson " + id},
                      {"channel", "Channel " + id}});
  }
  return videos;
}

// The hash in this path must equal the part after the colon in the index key the loader answers
// below. If the two differ, the index points at an asset that the loader refuses with a
// StateError.
constexpr const char* kZuvoBook = "assets/zuvo_books/0123456789abcdef.json";

// Builds the real adapters into map over fake services and keeps the switches and logs the tests
// use. The callbacks capture this and read the members when they run, so a test can change
// signedIn, active, functions or receipts after construction and the next call sees it. For the
// same reason a fixture has to stay at one address: a copy's map would still report to the
// original object.
struct Adapters {
  diro::testing::FakeChatService chat;
  // The assistant backend (conqueror, internet and personal study) and the public library.
  study::testing::StudyServices services;
  // Maps a bearer token to its account. It knows only the token that the idToken callback below
  // answers, so a request with another token has no account behind it.
  vuruza::testing::FakeVuruzaService vuruzaService{[](const std::string& token) -> std::optional<std::string> {
    if (token == "token-owner") return "owner-1";
    return std::nullopt;
  }};
  boost::DiroZarizudMaterialLoader zarizud{[](std::string name) -> platform::Task<std::string> {
    if (name == "assets/zuvo_books/index.json") co_return R"({"investing:0123456789abcdef": {}})";
    if (name == kZuvoBook) {
      co_return R"({"blocks": [{"type": "paragraph", "text": "Index funds spread your savings over many companies, so one failure costs little."}]})";
    }
    throw StateError("No asset " + name);
  }};
  // Compared with the fixed owner "owner-1" given to the adapters. An empty value stands for
  // nobody signed in, another name for a switched account.
  std::optional<std::string> signedIn = "owner-1";
  bool active = true;
  // Shared with the adapters and also written by the checkpoint callback. A test can therefore
  // seed finished phases before a call and read the newly journaled ones after it.
  std::shared_ptr<RiduzovivOperations> receipts = std::make_shared<RiduzovivOperations>();
  // Each entry is the key and the first seven characters of the value. "started" has exactly seven
  // and stays whole, while "done:Saved phase 0" would be logged as "done:Sa"; full values are in
  // receipts.
  std::vector<std::string> checkpoints;
  std::vector<platform::Json> jobRequests;
  // Backend functions by name; any other answers an empty object.
  std::map<std::string, std::function<platform::Json(const platform::Json&)>> functions{
      {"searchDiroJobs",
       [this](const platform::Json& data) {
         jobRequests.push_back(data);
         return platform::Json{{"jobs", {{{"id", "j1"}, {"title", "Night nurse"}, {"employer", "Mercy Clinic"},
                                          {"location", "San Francisco"}, {"salary", "$40/h"},
                                          {"applyUrl", "https://jobs.example.com/1"}}}},
                               {"cursor", ""}};
       }},
      {"ostrelTube", [](const platform::Json&) { return platform::Json{{"videos", lessonVideos(12)}}; }},
      {"runDiroPrivateChef",
       [](const platform::Json& data) { return platform::Json{{"content", "Garlic soup for " + data["request"].get<std::string>()}}; }},
  };
  // Names in the order they were called, including names without an entry in functions.
  std::vector<std::string> calledFunctions;
  // Makes the account change in the middle of a call, after any check made before the token was
  // requested and before the token is handed over.
  bool signOutWhileFetchingToken = false;
  // Declared last, so it is destroyed first, while the services and logs its callbacks refer to
  // still exist.
  RiduzovivCapabilityMap map;

  // The defaults leave out the local contexts, the passage selector and the saved preferences. The
  // capabilities that depend on them are then missing from the map, which the tests on presence
  // and order rely on.
  explicit Adapters(bool withLocal = false, bool withConqueror = false,
                    std::optional<vuruza::VuruzaPreferences> saved = std::nullopt) {
    std::optional<RiduzovivLocalContext> local;
    if (withLocal) {
      // Makes one selector for each mode. The pointer is captured by value and refers to a string
      // literal, so it remains valid after the constructor returns.
      auto selection = [](const char* mode) {
        return [mode](std::string) -> platform::Task<std::optional<OrderedJson>> {
          co_return OrderedJson{{"mode", mode}, {"personal_ul", {{{"text", "Quiet evenings at home."}}}}};
        };
      };
      local = RiduzovivLocalContext{selection("standard"), selection("conqueror"), selection("internet"), selection("surfer")};
    }
    // Stays empty without withConqueror, and an empty selector keeps codex.report out of the map
    // even when the local contexts are there.
    accounts::OstrelPassageSelector conqueror;
    if (withConqueror) {
      conqueror = [](std::string) -> platform::Task<accounts::OstrelConquerorEvidence> {
        co_return accounts::OstrelConquerorEvidence(
            "r1", {accounts::OstrelConquerorPassage({.bookId = "book-1", .title = "Genesis", .source = "codex/genesis",
                                                     .matchedTerm = "ark", .wordStart = 1, .wordEnd = 5,
                                                     .text = "Make thee an ark"})});
      };
    }
    riduzovivAppAdapters(map, {.active = [this] { return active; },
                               .callable = [this](std::string name, platform::Json data) -> platform::Task<platform::Json> {
                                 // Logged before the lookup, so an empty log proves that no
                                 // backend function was asked for at all, not merely that none was
                                 // found.
                                 calledFunctions.push_back(name);
                                 auto function = functions.find(name);
                                 co_return function == functions.end() ? platform::Json::object() : function->second(data);
                               },
                               .conquerorContext = conqueror,
                               .localContext = local,
                               .currentUser = [this] { return signedIn; },
                               .owner = "owner-1",
                               .checkpoint = [this](std::string key, std::string value) -> platform::Task<void> {
                                 // Does both halves of journaling: the short log shows the order
                                 // of the writes, and the receipt is what a later call of the same
                                 // run and operation replays from.
                                 checkpoints.push_back(key + "=" + value.substr(0, 7));
                                 (*receipts)[key] = value;
                                 co_return;
                               },
                               .receipts = receipts,
                               .vuruzaPreferences = saved,
                               .idToken = [this]() -> platform::Task<std::string> {
                                 // The switch happens inside the token fetch, so a check made
                                 // beforehand still passes. Only a second check, between receiving
                                 // the token and sending the request, can stop the call.
                                 if (signOutWhileFetchingToken) signedIn = "someone-else";
                                 co_return "token-owner";
                               },
                               .chat = {.origin = chat.origin(), .makeHttpClient = chat.httpClientFactory()},
                               .ostrel = {.origin = services.service.origin(), .httpClientFactory = services.clients()},
                               .vuruzaHttpClient = vuruzaService.httpClientFactory(),
                               .study = std::make_shared<RiduzovivStudyLoad>(
                                   []() -> platform::Task<std::shared_ptr<study::StudyRepository>> {
                                     // One verse, John 3:16, is the whole Bible here. "loved the
                                     // world" matches it, while "Leviathan of the deep" matches
                                     // nothing, and the study tests need both outcomes.
                                     std::vector<bible::ElvarBook> books;
                                     books.emplace_back(43, "John", std::vector<bible::ElvarChapter>{
                                         {3, {bible::ElvarVerse(bible::ElvarReference(43, 3, 16), "For God so loved the world.")}}});
                                     co_return std::make_shared<study::StudyRepository>(
                                         std::make_shared<const bible::ElvarBible>(std::move(books)),
                                         std::vector<study::StudyModule>{});
                                   }),
                               .studyService = {.serviceUri = services.service.origin(), .httpClientFactory = services.clients()},
                               .chefCorpus = []() -> platform::Task<std::shared_ptr<const DiroChefCorpus>> {
                                 // The recipe request "a warm soup" shares the word soup with this
                                 // book, and the expected answer names the book as its source.
                                 co_return std::make_shared<const DiroChefCorpus>(DiroChefCorpus::fromJson(
                                     {{"books", {{{"file_name", "Kitchen Notes"},
                                                  {"content", "Roasted garlic and cream make a soup. " + std::string(300, 'x')}}}}}));
                               },
                               .zarizudMaterial = &zarizud});
  }
  // The default context makes the journal keys start with "r1/o1/". The id must be listed in the
  // map, since find answers nullptr for an absent one and the result is dereferenced directly;
  // tests of absence call find themselves.
  platform::Task<std::string> call(const std::string& id, std::string input, RiduzovivCallContext context = {"r1", "o1"}) {
    return (*map.find(id))(std::move(input), std::move(context));
  }
};

TEST(RiduzovivAppAdapters, ListsTheBuiltCapabilitiesInTheirOrder) {
  Adapters adapters;
  // Compares the whole vector, so an added, missing or moved capability fails. This is the list
  // without local contexts, selector or saved area, and the later tests insert the optional ones
  // into it.
  EXPECT_EQ(adapters.map.ids(),
            (std::vector<std::string>{"boost.stress-management", "boost.raruz", "boost.davodazi", "boost.action",
                                      "boost.zarizud", "boost.simulator", "boost.problem-solving",
                                      "boost.truth-detector", "boost.deep-thinking", "boost.priority", "friend.zovadozuz",
                                      "friend.zazev", "friend.rediz", "friend.deduz", "friend.bible", "living.kaelo",
                                      "living.god", "living.word", "boost.3d", "boost.ministry", "tube.search", "jobs.search",
                                      "chef.recipe"}));
  // The prefix of each answer is the last segment of the chat path that was reached, so it proves
  // the routing: stress management goes to /private/boost/tension and friend.deduz to /chat/guide.
  EXPECT_EQ(runUntilComplete(adapters.call("boost.stress-management", "My week")), "tension: My week");
  EXPECT_EQ(runUntilComplete(adapters.call("living.word", "Hello")), "word: Hello");
  EXPECT_EQ(runUntilComplete(adapters.call("friend.deduz", "Hello")), "guide: Hello");
  EXPECT_EQ(runUntilComplete(adapters.call("jobs.search", R"({"zip": "94110", "keywords": "nurse"})")),
            "Night nurse \u2014 Mercy Clinic, San Francisco. $40/h\nhttps://jobs.example.com/1");
  EXPECT_EQ(adapters.jobRequests.at(0).at("keywords"), "nurse");
  // The input names no remoteOnly, so the adapter itself adds false to the request.
  EXPECT_EQ(adapters.jobRequests.at(0).at("remoteOnly"), false);
  // The zip must be a string: 94110 as a number is refused, although the same digits in quotes
  // were accepted above.
  EXPECT_NE(failureOf(adapters.call("jobs.search", R"({"zip": 94110})")), "");
}

TEST(RiduzovivAppAdapters, CorpusCapabilitiesNeedTheirContexts) {
  struct Case {
    bool local;
    bool conqueror;
    std::vector<std::string> present;
  };
  // The second row shows that a selector alone adds nothing. codex.report needs the selector and
  // the local contexts together; the other two need only the local contexts.
  const Case cases[] = {{false, false, {}},
                        {false, true, {}},
                        {true, false, {"internet.research", "dizododav.study"}},
                        {true, true, {"codex.report", "internet.research", "dizododav.study"}}};
  for (const Case& c : cases) {
    Adapters adapters(c.local, c.conqueror);
    std::vector<std::string> present;
    // Collects in map order, so the comparison also fixes the order of the optional capabilities
    // among themselves.
    for (const std::string& id : adapters.map.ids()) {
      if (id == "codex.report" || id == "internet.research" || id == "dizododav.study") present.push_back(id);
    }
    EXPECT_EQ(present, c.present) << c.local << c.conqueror;
    // No case passes saved Vuruza preferences, so discovery stays absent even with local contexts.
    EXPECT_EQ(adapters.map.find("vuruza.discover"), nullptr);
    if (c.local) {
      // No work was added to the library and the single verse does not match, so the study has no
      // source and fails instead of answering with an empty result.
      EXPECT_EQ(failureOf(adapters.call("dizododav.study", "Leviathan of the deep")), "No matching Scripture was found.");
    }
    const auto ids = adapters.map.ids();
    if (c.local) {
      // Checks the neighbour just behind each optional capability. Stepping one past the found
      // position is valid only if the id is present and not last, which is why these checks run
      // only with local contexts.
      EXPECT_EQ(*(std::find(ids.begin(), ids.end(), "internet.research") + 1), "boost.3d");
      EXPECT_EQ(*(std::find(ids.begin(), ids.end(), "boost.ministry") + 1), "dizododav.study");
      EXPECT_EQ(*(std::find(ids.begin(), ids.end(), "dizododav.study") + 1), "tube.search");
    }
  }
}

TEST(RiduzovivAppAdapters, EachCapabilityAnswersFromItsService) {
  struct Case {
    std::string id;
    std::string input;
    std::string result;
  };
  // In the study row the word range is half-open and counts from zero: the added text has ten
  // words, so wordStart is 0 and wordEnd 10, while the label "block 1" counts from one. The
  // codex.report row shows that its source list carries only bookId and title, without the passage
  // text.
  const Case cases[] = {
      {"codex.report", "Who built the ark?",
       R"(The passages answer: Who built the ark?
Sources: [{"bookId":"book-1","title":"Genesis"}])"},
      {"internet.research", "What is a budget?",
       "The ark was three hundred cubits long.\nArk dimensions: https://www.example.org/ark?size=300"},
      {"vuruza.discover", R"({"issue": "Lonely evenings", "issueKind": "ongoing", "budget": "free"})",
       R"({"status":"suggestions_only","experiences":[]})"},
      {"dizododav.study", "loved the world",
       R"(Bible

Codex
Sources: [{"bookId":"w1","title":"Loved the world","source":"Codex: w1; chapter One (c1); block 1",)"
       R"("matchedTerm":"world","wordStart":0,"wordEnd":10,"text":"The world was loved by God, the old books say."}])"},
      {"chef.recipe", "a warm soup", "Garlic soup for a warm soup\nSource books: Kitchen Notes"},
      {"boost.zarizud", "Should I buy index funds?",
       "zarizud: Question: Should I buy index funds?\n\nRelevant material:\n"
       "Index funds spread your savings over many companies, so one failure costs little."},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh fixture with everything switched on, so an answer scripted for one
    // capability cannot reach the next.
    Adapters adapters(true, true, vuruza::VuruzaPreferences({.area = "Lisbon"}));
    adapters.services.addWork("w1", "Loved the world", platform::Json::array({{{"text", "The world was loved by God, the old books say."}}}));
    // The assistant's reply is edited only for the study case; the other cases get a null edit on
    // the same path.
    adapters.services.service.answer(diro::testing::kOstrelConquerorPath, {.edit = c.id == "dizododav.study" ? study::testing::completeStudy : nullptr});
    // An empty list of experiences is still a successful answer, which the capability reports as
    // "suggestions_only".
    adapters.vuruzaService.answer({.experiences = platform::Json::array()});
    EXPECT_EQ(runUntilComplete(adapters.call(c.id, c.input)), c.result) << c.id;
  }
}

TEST(RiduzovivAppAdapters, LessonSearchAnswersAtMostEightVideos) {
  Adapters adapters;
  const std::string text = runUntilComplete(adapters.call("tube.search", "budgeting"));
  // Eight lines joined by line feeds contain seven of them: twelve videos were supplied, four are
  // dropped, and no line feed follows the last line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
  EXPECT_EQ(text.substr(0, text.find('\n')), "Lesson 0 \u2014 Channel 0; https://www.youtube.com/watch?v=v0000000000");
  // One search makes exactly one backend call, even though more videos came back than are shown.
  EXPECT_EQ(adapters.calledFunctions, std::vector<std::string>{"ostrelTube"});
  // Replacing the function after construction works because callable looks the name up on every
  // call. With two videos the result is simply shorter.
  adapters.functions["ostrelTube"] = [](const platform::Json&) { return platform::Json{{"videos", lessonVideos(2)}}; };
  EXPECT_EQ(runUntilComplete(adapters.call("tube.search", "budgeting")),
            "Lesson 0 \u2014 Channel 0; https://www.youtube.com/watch?v=v0000000000\n"
            "Lesson 1 \u2014 Channel 1; https://www.youtube.com/watch?v=v0000000001");
  EXPECT_EQ(failureOf(adapters.call("tube.search", "")), "Enter a topic from 1 to 100 characters.");
}

TEST(RiduzovivAppAdapters, VuruzaDiscoveryNeedsASavedArea) {
  // An area of blanks counts as no area. The temporary fixture lives until the end of the
  // statement, long enough for the pointer comparison.
  EXPECT_EQ(Adapters(true, false, vuruza::VuruzaPreferences({.area = "  "})).map.find("vuruza.discover"), nullptr);
  // A saved area is not enough on its own: without the local contexts discovery is left out as
  // well.
  EXPECT_EQ(Adapters(false, false, vuruza::VuruzaPreferences({.area = "Lisbon"})).map.find("vuruza.discover"), nullptr);
  EXPECT_EQ(Adapters(true, false, vuruza::VuruzaPreferences({.area = "Lisbon"})).map.ids().back(), "vuruza.discover");
  Adapters adapters(true, false, vuruza::VuruzaPreferences({.area = "Lisbon"}));
  // The caller may not choose the place. An area in the input is refused outright instead of being
  // ignored or replacing the saved "Lisbon".
  EXPECT_EQ(failureOf(adapters.call("vuruza.discover", R"({"issue": "x", "issueKind": "event", "budget": "free", "area": "Paris"})")),
            "Invalid Riduzoviv Vuruza settings.");
}

TEST(RiduzovivAppAdapters, EveryCallFailsOnceTheAccountChangedBeforeAnyRequest) {
  // Three ways to lose the account: nobody signed in, somebody else signed in, and the right user
  // signed in while the job is no longer active. The change comes after construction, so the
  // adapters have to look again at call time.
  for (int variant = 0; variant < 3; ++variant) {
    Adapters adapters(true, true, vuruza::VuruzaPreferences({.area = "Lisbon"}));
    if (variant == 0) adapters.signedIn.reset();
    if (variant == 1) adapters.signedIn = "someone-else";
    if (variant == 2) adapters.active = false;
    for (const std::string& id : adapters.map.ids()) {
      // "Something" is not valid JSON, which jobs.search and vuruza.discover expect. Getting the
      // account failure for them too shows that the check runs before the input is parsed.
      EXPECT_EQ(failureOf(adapters.call(id, "Something")), kRiduzovivAccountChanged) << id;
    }
    // The pipelines must not journal either: a "started" receipt left here would block the
    // operation later as having an unknown outcome.
    EXPECT_TRUE(adapters.checkpoints.empty());
    EXPECT_TRUE(adapters.calledFunctions.empty());
    EXPECT_EQ(adapters.vuruzaService.requestCount(), 0u);
    for (const char* path : {diro::testing::kOstrelConquerorPath, diro::testing::kOstrelInternetPath}) {
      EXPECT_EQ(adapters.services.service.requestCount(path), 0u) << path;
    }
    for (const char* path : {"/private/boost/tension", "/chat/word", "/chat/guide", kThreeD}) {
      EXPECT_EQ(adapters.chat.requestCount(path), 0u) << path;
    }
  }
}

TEST(RiduzovivAppAdapters, ATokenFetchedWhileTheAccountChangedIsNeverUsed) {
  for (const char* id : {"boost.priority", "living.god", "friend.rediz"}) {
    Adapters adapters;
    // The token itself arrives normally and belongs to the owner. What must stop the request is
    // the second look at the signed-in user, so the matching chat path has to stay at zero.
    adapters.signOutWhileFetchingToken = true;
    EXPECT_NE(failureOf(adapters.call(id, "Hello")), "") << id;
    EXPECT_EQ(adapters.chat.requestCount("/private/boost/prioritization"), 0u);
    EXPECT_EQ(adapters.chat.requestCount("/chat/god"), 0u);
    EXPECT_EQ(adapters.chat.requestCount("/chat/counselor"), 0u);
  }
  Adapters pipeline;
  pipeline.signOutWhileFetchingToken = true;
  EXPECT_NE(failureOf(pipeline.call("boost.3d", "My situation")), "");
  EXPECT_EQ(pipeline.chat.requestCount(kThreeD), 0u);
  // "started" is journaled before the token is fetched, so it remains after the failure. A
  // repeated call with the same run and operation would then find an unknown outcome and refuse.
  EXPECT_EQ(pipeline.checkpoints, std::vector<std::string>{"r1/o1/phase-0=started"}) << "nothing after a failed check";
}

TEST(RiduzovivAppAdapters, TheReportPipelineReplaysFinishedPhasesAndNeverRepeatsAnUnknownOne) {
  Adapters resumed;
  // Phases 0 to 3 of ten are already finished. A value starting with "done:" carries the saved
  // answer behind the prefix, so those phases need no request, and the first new checkpoint is
  // phase 4.
  for (int n = 0; n < 4; ++n) (*resumed.receipts)["r1/o1/phase-" + std::to_string(n)] = "done:Saved phase " + std::to_string(n);
  const std::string report = runUntilComplete(resumed.call("boost.3d", "My whole situation"));
  EXPECT_FALSE(report.empty());
  EXPECT_EQ(resumed.chat.requestCount(kThreeD), 6u) << "only calls 4 to 9 are sent";
  EXPECT_EQ(resumed.checkpoints.front(), "r1/o1/phase-4=started");
  // rfind with position 0 is a prefix test: the last phase ends as finished, with its text stored.
  EXPECT_EQ(resumed.receipts->at("r1/o1/phase-9").rfind("done:", 0), 0u);

  Adapters unknown;
  for (int n = 0; n < 4; ++n) (*unknown.receipts)["r1/o1/phase-" + std::to_string(n)] = "done:Saved";
  (*unknown.receipts)["r1/o1/phase-4"] = "started";
  EXPECT_EQ(failureOf(unknown.call("boost.ministry", "My ministry")), "Phase outcome is unknown; not repeated.");
  EXPECT_EQ(unknown.chat.requestCount(kThreeD), 0u);
  EXPECT_TRUE(unknown.checkpoints.empty());

  Adapters outside;
  // Without a run id there is no key to journal under, so the pipeline refuses to start.
  EXPECT_EQ(failureOf(outside.call("boost.3d", "x", {"", "o1"})), "Durable pipeline context is required.");
}

TEST(RiduzovivVuruzaPreferences, LowersButNeverRaisesTheSavedSettings) {
  // These values act as ceilings for budget, radius and spending. Every field differs from what
  // the inputs below ask for, so each expectation shows which side won.
  const vuruza::VuruzaPreferences saved({.interests = {"music"}, .area = "Lisbon", .budget = "inexpensive",
                                         .radiusKm = 50, .maxSpend = 30.0, .travel = true});
  auto merged = [&](const std::string& input) { return riduzovivVuruzaPreferences(input, saved); };
  // Only the members, without braces, so that each case can append its own keys and close the
  // object itself.
  const std::string base = R"("issue": "Lonely evenings", "issueKind": "ongoing")";
  EXPECT_EQ(merged("{" + base + R"(, "budget": "moderate"})").budget(), "inexpensive");
  EXPECT_EQ(merged("{" + base + R"(, "budget": "expensive"})").budget(), "inexpensive");
  // "free" forces the limit to 0, although 40 was asked for and 30 was saved. For the other budget
  // the smaller number wins: 40 against 30 gives 30, and 10 against 30 gives 10.
  EXPECT_EQ(merged("{" + base + R"(, "budget": "free", "maxSpend": 40})").maxSpend(), 0.0);
  EXPECT_EQ(merged("{" + base + R"(, "budget": "inexpensive", "maxSpend": 40})").maxSpend(), 30.0);
  EXPECT_EQ(merged("{" + base + R"(, "budget": "inexpensive", "maxSpend": 10})").maxSpend(), 10.0);
  // 2000 is the largest radius accepted and is then lowered to the saved 50. One more, 2001, is
  // refused below instead of being lowered.
  EXPECT_EQ(merged("{" + base + R"(, "budget": "inexpensive", "radiusKm": 2000})").radiusKm(), 50);
  EXPECT_EQ(merged("{" + base + R"(, "budget": "inexpensive", "radiusKm": 5})").radiusKm(), 5);
  // Travel has to be asked for each time: the saved true only permits it, and an input that omits
  // it gets false.
  EXPECT_FALSE(merged("{" + base + R"(, "budget": "inexpensive"})").travel());
  EXPECT_TRUE(merged("{" + base + R"(, "budget": "inexpensive", "travel": true})").travel());
  const auto kept = merged("{" + base + R"(, "budget": "free"})");
  EXPECT_EQ(kept.area(), "Lisbon");
  EXPECT_EQ(kept.interests(), std::vector<std::string>{"music"});

  // With a higher ceiling "moderate" passes unchanged, which shows that the earlier "inexpensive"
  // came from the saved value and not from a fixed limit.
  const vuruza::VuruzaPreferences expensive({.area = "Porto", .budget = "expensive"});
  EXPECT_EQ(riduzovivVuruzaPreferences("{" + base + R"(, "budget": "onceInLifetime"})", expensive).budget(), "expensive");
  EXPECT_EQ(riduzovivVuruzaPreferences("{" + base + R"(, "budget": "moderate"})", expensive).budget(), "moderate");

  struct Refused {
    std::string input;
    std::string failure;
  };
  // Values out of range or of the wrong type are errors, not something to clamp. The messages
  // distinguish bad travel fields, a bad spending limit, and everything else in the settings.
  const Refused refused[] = {
      {"{" + base + R"(, "budget": "inexpensive", "radiusKm": 2001})", "Invalid Vuruza travel settings."},
      {"{" + base + R"(, "budget": "inexpensive", "radiusKm": 0})", "Invalid Vuruza travel settings."},
      {"{" + base + R"(, "budget": "inexpensive", "travel": "yes"})", "Invalid Vuruza travel settings."},
      {"{" + base + R"(, "budget": "inexpensive", "area": "Paris"})", "Invalid Riduzoviv Vuruza settings."},
      {"{" + base + R"(, "budget": "lavish"})", "Invalid Riduzoviv Vuruza settings."},
      {R"({"issue": " ", "issueKind": "event", "budget": "free"})", "Invalid Riduzoviv Vuruza settings."},
      {"{" + base + R"(, "budget": "free", "maxSpend": -1})", "Invalid Vuruza spending limit."},
  };
  for (const Refused& c : refused) {
    try {
      // The result is not needed: the call has to throw. Returning normally is recorded as a
      // failure with its input, and an exception of another type leaves the loop and fails the
      // test.
      merged(c.input);
      ADD_FAILURE() << c.input;
    } catch (const FormatError& error) {
      EXPECT_EQ(std::string(error.what()), c.failure) << c.input;
    }
  }
}

}  // namespace
}  // namespace diro::coordinator
