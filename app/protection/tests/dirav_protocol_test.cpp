// The item operations against the fake service: what the phone sends and what it reads back.

#include "dirav_test_fixture.h"

#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/protection/dirav_envelope.h>

namespace diro::protection {
namespace {

using std::chrono::minutes;

// Turns the service's refusal into its status code. Other kinds of exception pass through and fail
// the test, so a broken connection is not mistaken for a refusal.
std::string refusalOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const accounts::FirebaseCallableRestException& error) {
    return error.status();
  }
  return "accepted";
}

// Requests travel through the phone's client to the fake service, while dirav_ gives the tests
// direct access to that service's items for seeding and inspection. Both sides use the fixture's
// clock, which is why times can be compared to the millisecond.
class DiravProtocolTest : public DiravTest {
 protected:
  Json status(const DiroDiravTarget& target) { return run(client_->request("status", target)); }
  // A refused proof is an ordinary reply with "allowed" false, not an exception, so callers
  // inspect the result instead of using refusalOf.
  Json unlock(const DiroDiravTarget& target, const Json& proof) {
    return run(client_->request("unlock", target, {{"proof", proof}}));
  }
  // Reads the test clock, not the system's, so values change when a test advances it.
  std::int64_t nowMillis() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now().time_since_epoch()).count();
  }

  // All three layers: the password and answers, a place of 100 m around a point, room 2-3-4-5.
  static FakeDiravPolicy threeLayerPolicy() {
    FakeDiravPolicy policy = passwordPolicy();
    // Layer 1 is the password with its answers, 2 the place and 3 the room. Each listed layer
    // needs its own part of the policy.
    policy.layers = {1, 2, 3};
    policy.place = Json{{"name", "Home"}, {"radius", 100.0}, {"latitude", 52.0}, {"longitude", 4.0}};
    policy.room = Json{{"sector", 2}, {"wing", 3}, {"hallway", 4}, {"door", 5}};
    return policy;
  }
  Json threeLayerProof() const {
    Json proof = passwordProof();
    proof["room"] = {{"sector", 2}, {"wing", 3}, {"hallway", 4}, {"door", 5}};
    // The fix lies at the centre of the policy's place and is stamped with the present test time,
    // so a proof has to be built after the clock was last moved.
    proof["fix"] = {{"latitude", 52.0}, {"longitude", 4.0}, {"accuracy", 8.0}, {"observedAt", nowMillis()}};
    return proof;
  }
};

TEST_F(DiravProtocolTest, ALocalLockIsPendingUntilThePhoneReportsItFinished) {
  const DiroDiravTarget target{"local", "f1767225600000000_7"};
  // The fallback is the opposite of what is expected, so a reply without the member fails as well.
  EXPECT_EQ(status(target).value("protected", true), false);

  Json policy = passwordPolicy().toJson();
  const Json configured = run(client_->request("configure", target, {{"policy", policy}, {"bytes", 12}}));
  const std::string identity = configured.at("identity").get<std::string>();
  // The identity carries the kind and id, and reading it back needs the user it was made for.
  EXPECT_EQ(DiroDiravTarget::fromIdentity(identity, uid()), target);
  EXPECT_EQ(platform::base64Decode(configured.at("key").get<std::string>()).size(), 32u);
  Json pending = status(target);
  EXPECT_EQ(pending["phase"], "pending");
  EXPECT_EQ(pending["layers"], Json::array({1}));
  // The status gives the question texts without their answers, enough to ask the user before
  // anything is proved.
  EXPECT_EQ(pending["questions"], Json::array({"First pet?", "First street?", "First teacher?"}));
  EXPECT_EQ(pending["bytes"], 12);
  EXPECT_EQ(pending["owner"], uid());

  // "repair" is refused for a local item because its lock ends when the phone reports the
  // encryption done, and that report must carry the exact identity "configure" returned.
  EXPECT_EQ(refusalOf([&] { run(client_->request("repair", target)); }), "failed-precondition");
  EXPECT_EQ(refusalOf([&] { run(client_->request("finishLocal", target, {{"identity", identity + "x"}})); }),
            "failed-precondition");
  run(client_->request("finishLocal", target, {{"identity", identity}}));
  EXPECT_EQ(status(target)["phase"], "ready");

  // Changing a protected item's policy needs the grant of its verification.
  policy["password"] = "another long password";
  EXPECT_EQ(refusalOf([&] { run(client_->request("configure", target, {{"policy", policy}})); }),
            "permission-denied");
  const Json unlocked = unlock(target, passwordProof());
  EXPECT_EQ(unlocked["allowed"], true);
  EXPECT_EQ(unlocked["key"], configured["key"]) << "the key of the lock";
  EXPECT_FALSE(unlocked.contains("url")) << "a local item has nothing to download";
  // The grant from the unlock is what makes this succeed; the same policy was refused above
  // without it.
  run(client_->request("configure", target, {{"policy", policy}, {"grant", unlocked["grant"]}, {"bytes", 12}}));
  EXPECT_EQ(dirav_.item(uid(), {"local", target.id})->policy.password, "another long password");
}

TEST_F(DiravProtocolTest, MalformedPoliciesAreRefused) {
  const Json good = threeLayerPolicy().toJson();
  // Every entry spoils one thing in a policy that is otherwise accepted, so a refusal can be
  // traced to that one rule.
  std::vector<std::pair<std::string, std::function<void(Json&)>>> breaks = {
      {"no layers", [](Json& p) { p["layers"] = Json::array(); }},
      {"layer 4", [](Json& p) { p["layers"] = {1, 4}; }},
      {"a layer twice", [](Json& p) { p["layers"] = {1, 1}; }},
      {"a password of 11 characters", [](Json& p) { p["password"] = "elevenchars"; }},
      {"two questions", [](Json& p) { p["questions"].erase(2); }},
      {"an empty answer", [](Json& p) { p["questions"][1]["answer"] = "  "; }},
      {"a radius of 24 m", [](Json& p) { p["place"]["radius"] = 24; }},
      {"a radius of 10,001 m", [](Json& p) { p["place"]["radius"] = 10001; }},
      {"a place without a name", [](Json& p) { p["place"].erase("name"); }},
      {"door 0", [](Json& p) { p["room"]["door"] = 0; }},
  };
  for (const auto& [name, change] : breaks) {
    // A fresh copy for each entry keeps one change from hiding behind another.
    Json policy = good;
    change(policy);
    EXPECT_EQ(refusalOf([&] {
                run(client_->request("configure", {"local", "f1_1"}, {{"policy", policy}, {"bytes", 1}}));
              }),
              "invalid-argument")
        << name;
  }
  // 67108864 is 64 times 1024 times 1024. That size is accepted below and one byte more is refused
  // here.
  EXPECT_EQ(refusalOf([&] {
              run(client_->request("configure", {"local", "f1_1"}, {{"policy", good}, {"bytes", 67108865}}));
            }),
            "invalid-argument");
  // The target is the one used by the refused attempts. That it is accepted without a grant also
  // shows that none of them left a lock behind.
  run(client_->request("configure", {"local", "f1_1"}, {{"policy", good}, {"bytes", 67108864}}));
}

TEST_F(DiravProtocolTest, ProofsAreJudgedLayerByLayer) {
  struct Case {
    std::string name;
    std::function<void(Json&)> change;
    bool allowed;
  };
  // The distances are made from latitude alone, at 111195 m to a degree. With the fix's accuracy
  // of 8 m, 90 m means 82 to 98 m and 110 m means 102 to 118 m, so each stays clearly on its side
  // of the 100 m radius.
  const std::vector<Case> cases = {
      {"every layer right", [](Json&) {}, true},
      {"answers with other case and spaces", [](Json& p) { p["answers"] = {" rex", "ELM ROAD ", "ms ada"}; }, true},
      {"a wrong password", [](Json& p) { p["password"] = "correct horse battery!"; }, false},
      {"a password with a trailing space", [](Json& p) { p["password"] = "correct horse battery "; }, false},
      {"answers in another order", [](Json& p) { p["answers"] = {"Elm Road", "Rex", "Ms Ada"}; }, false},
      {"an answer missing", [](Json& p) { p["answers"].erase(2); }, false},
      {"another door", [](Json& p) { p["room"]["door"] = 6; }, false},
      {"another sector", [](Json& p) { p["room"]["sector"] = 1; }, false},
      {"a fix 90 m away", [](Json& p) { p["fix"]["latitude"] = 52.0 + 90.0 / 111195.0; }, true},
      {"a fix 110 m away", [](Json& p) { p["fix"]["latitude"] = 52.0 + 110.0 / 111195.0; }, false},
      {"a fix of two minutes ago", [](Json& p) { p["fix"]["observedAt"] = p["fix"]["observedAt"].get<std::int64_t>() - 120000; }, false},
      {"no fix", [](Json& p) { p.erase("fix"); }, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Every case gets its own file, because a refused proof locks the item and would spoil the
    // cases after it.
    const DiroDiravTarget target{"cloud", "file" + std::to_string(++n)};
    dirav_.putCloudFile(uid(), {target.kind, target.id}, "plain");
    dirav_.protect(uid(), {target.kind, target.id}, threeLayerPolicy());
    Json proof = threeLayerProof();
    c.change(proof);
    const Json reply = unlock(target, proof);
    // The fallback is the wrong answer for the case, so a reply without "allowed" fails whichever
    // result is expected.
    EXPECT_EQ(reply.value("allowed", !c.allowed), c.allowed) << c.name << ": " << reply.dump();
    if (c.allowed) {
      EXPECT_TRUE(reply["grant"].is_string()) << c.name;
      EXPECT_EQ(reply["identity"], uid() + ":cloud:" + target.id) << c.name;
      // The size is that of the stored content: "plain" has 5 bytes.
      EXPECT_EQ(reply["bytes"], 5) << c.name;
    } else {
      EXPECT_GT(reply.value("lockedUntil", std::int64_t{0}), nowMillis()) << c.name << ": a refusal is the locked status";
    }
  }
}

TEST_F(DiravProtocolTest, VaultItemsWantTheChallengeOfTheirLastRequest) {
  const DiroDiravTarget target{"cloud", "import1"};
  FakeDiravPolicy policy = passwordPolicy();
  // The profile version is what makes this a vault item. The status reports it, so the phone knows
  // to request a challenge before the unlock.
  policy.profileVersion = 1;
  dirav_.putCloudFile(uid(), {"cloud", "import1"}, "vault bytes");
  dirav_.protect(uid(), {"cloud", "import1"}, policy);
  EXPECT_EQ(status(target)["profileVersion"], 1);

  const Json challenge = run(client_->request("vaultChallenge", target));
  EXPECT_EQ(challenge["questions"], Json::array({"First pet?", "First street?", "First teacher?"}));
  Json proof = passwordProof();
  // The challenge is used up by the unlock. The same proof fails the second time although its
  // password and answers are still right.
  proof["challenge"] = challenge["challenge"];
  EXPECT_EQ(unlock(target, proof)["allowed"], true);
  // The same challenge does not open it twice.
  EXPECT_EQ(unlock(target, proof)["allowed"], false);
  EXPECT_EQ(refusalOf([&] { run(client_->request("vaultChallenge", {"cloud", "unprotected"})); }), "not-found");
}

TEST_F(DiravProtocolTest, FailedProofsLockTheItemLongerEachTimeAndThirdOnesAskTheOwner) {
  const DiroDiravTarget target{"shared", "vesh_1"};
  dirav_.putCloudFile(uid(), {"shared", "vesh_1"}, "shared bytes");
  dirav_.protect(uid(), {"shared", "vesh_1"}, passwordPolicy());
  Json wrong = passwordProof();
  wrong["password"] = "not the password";

  // The first failure locks for 10 minutes, the second for 30 and the third for a day. For the
  // first, lockedUntil is 600,000 ms after the attempt.
  const std::vector<minutes> schedule = {minutes(10), minutes(30), minutes(24 * 60)};
  for (std::size_t attempt = 0; attempt < schedule.size(); ++attempt) {
    const std::int64_t before = nowMillis();
    const Json refused = unlock(target, wrong);
    // Equality can be exact because the clock stands still between reading it and the service's
    // answer.
    EXPECT_EQ(refused["lockedUntil"], before + std::chrono::milliseconds(schedule[attempt]).count()) << attempt;
    EXPECT_EQ(refused.contains("incident"), attempt == 2) << attempt;
    // While locked, even the right proof is refused and nothing more is counted.
    EXPECT_EQ(unlock(target, passwordProof())["lockedUntil"], refused["lockedUntil"]) << attempt;
    // Moves exactly to lockedUntil. The next wrong proof is counted again, so the lock-out no
    // longer holds at that very moment.
    clock_.advance(schedule[attempt]);
  }
  Json incident = status(target)["incident"];
  EXPECT_EQ(incident["status"], "unreviewed");

  // An answer must name the incident that the status reports; another id is refused and changes
  // nothing.
  EXPECT_EQ(refusalOf([&] {
              run(client_->request("respond", target, {{"incidentId", "incident-0"}, {"wasMe", true}}));
            }),
            "failed-precondition");
  EXPECT_EQ(run(client_->request("respond", target, {{"incidentId", incident["id"]}, {"wasMe", true}})),
            (Json{{"suspended", false}}));
  EXPECT_EQ(status(target)["incident"]["status"], "recognized");
  EXPECT_EQ(unlock(target, passwordProof())["allowed"], true) << "the lock-out has passed";

  // Three more failures, disowned this time: the file is blocked for good.
  for (int attempt = 0; attempt < 3; ++attempt) {
    unlock(target, wrong);
    // A day is as long as the longest lock-out, so every wrong proof in this loop is judged rather
    // than turned away as locked.
    clock_.advance(minutes(24 * 60));
  }
  // Read again so that the answer names the incident now reported, not the one recognized earlier.
  incident = status(target)["incident"];
  EXPECT_EQ(run(client_->request("respond", target, {{"incidentId", incident["id"]}, {"wasMe", false}})),
            (Json{{"suspended", true}}));
  // The clock has already passed the last lock-out and the proof is right, so the refusal comes
  // from the suspension, which does not end with time.
  const Json blocked = unlock(target, passwordProof());
  EXPECT_EQ(blocked["allowed"], false);
  EXPECT_EQ(blocked["suspended"], true);
  EXPECT_EQ(blocked["incident"]["status"], "denied");
}

TEST_F(DiravProtocolTest, APendingCloudLockIsRepairedAndCloudFilesAreProtectedWhereTheyAre) {
  const DiroDiravTarget target{"cloud", "file9"};
  EXPECT_EQ(refusalOf([&] {
              run(client_->request("configure", target, {{"policy", passwordPolicy().toJson()}}));
            }),
            "not-found");
  dirav_.putCloudFile(uid(), {"cloud", "file9"}, "cloud bytes");
  // The reply is empty: for a cloud file the phone receives no key or identity and has nothing to
  // encrypt or finish.
  EXPECT_EQ(run(client_->request("configure", target, {{"policy", passwordPolicy().toJson()}})), Json::object());
  // No size was sent, so the service took it from the stored file: "cloud bytes" is 11 bytes long.
  EXPECT_EQ(status(target)["bytes"], 11);

  // Sets the phase directly in the service's own item to stand for a lock that was interrupted.
  dirav_.item(uid(), {"cloud", "file9"})->phase = "pending";
  run(client_->request("repair", target));
  EXPECT_EQ(status(target)["phase"], "ready");
}

TEST_F(DiravProtocolTest, ThePlaceSearchAnswersPlacesNearTheFixThatMatchTheQuery) {
  dirav_.addPlace({"Elm Park", "1 Elm Road", 52.001, 4.001});
  dirav_.addPlace({"Elm Bakery", "9 Oak Lane", 52.0, 4.0});
  dirav_.addPlace({"Harbour", "2 Elm Quay", 52.0, 4.0005});
  dirav_.addPlace({"Elm Tower", "far away", 53.0, 4.0});
  auto search = [this](const std::string& query, int maxResults) {
    const Json data = {{"latitude", 52.0},
                       {"longitude", 4.0},
                       {"radiusMeters", 25000},
                       {"searchQuery", query},
                       {"maxResults", maxResults}};
    // The search is a function of its own, so it is called through the account controller instead
    // of the item client.
    Json reply = run(account_.controller->callAuthenticatedForUid(uid(), FakeDiravService::kPlaceFunction, data));
    std::vector<std::string> names;
    for (const Json& place : reply.at("places")) names.push_back(place.at("name").get<std::string>());
    return names;
  };
  // The query ignores case and looks at addresses too, which is how Harbour on Elm Quay matches.
  // The nearest comes first: the bakery at 0 m, Harbour at about 34 m, the park at about 130 m.
  EXPECT_EQ(search("elm", 10), (std::vector<std::string>{"Elm Bakery", "Harbour", "Elm Park"}));
  // An empty query matches everything. The cut to two follows the sorting; otherwise the park,
  // added first, would be among them.
  EXPECT_EQ(search("", 2), (std::vector<std::string>{"Elm Bakery", "Harbour"}));
  // One degree of latitude is about 111 km, far outside the 25 km asked for, so the matching name
  // does not help.
  EXPECT_TRUE(search("tower", 10).empty()) << "beyond the radius";
}

}  // namespace
}  // namespace diro::protection
