/*
 * Checks how DiroTempleUsage restores, counts, saves and ages the use of destinations grouped by
 * subject. Each instance a test makes works on the same preference store and manual clock, so a
 * second one stands for a restart and reads what the first saved. An instance has to be loaded
 * before its restored counts can be compared. Time moves only when a test advances the clock,
 * which also sets off the expiry of recent use.
 */
#include <diro/platform/preferences.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/rings/temple_usage.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

namespace diro::rings {
namespace {

using namespace std::chrono_literals;
using platform::Json;
using platform::runUntilComplete;

class TempleUsageTest : public ::testing::Test {
 protected:
  // Subscribes each new instance to the one shared counter, so with two instances alive a single
  // expiry adds 2 to notifications_.
  std::unique_ptr<DiroTempleUsage> usage() {
    DiroTempleUsage::Dependencies dependencies;
    dependencies.store = [this]() -> platform::PreferenceStore& { return store_; };
    dependencies.clock = &clock_;
    auto made = std::make_unique<DiroTempleUsage>(dependencies);
    subscriptions_.push_back(made->listen([this] { ++notifications_; }));
    return made;
  }

  testing::TemporaryDirectory home_;
  // The file lies inside home_, so home_ must be declared first: it is created before the store
  // and removed after it.
  platform::PreferenceStore store_{home_ / "preferences.json"};
  platform::ManualClock clock_;
  int notifications_ = 0;
  std::vector<platform::Subscription> subscriptions_;
};

TEST_F(TempleUsageTest, StoredSubjectsMoveToTheirCurrentNames) {
  struct Case {
    const char* stored;
    const char* restored;
  };
  // Counts are moved by destination as well as by subject, and those that meet under one name are
  // added: Camera 2 under Tools and 3 under Media make 5. Apps is split, with Files going to
  // System & Apps. Just positive whole numbers survive, so 0, -1, "2" and 1.5 vanish, and so does
  // a subject whose value is no object.
  const std::vector<Case> cases = {
      {R"({"Tools":{"Camera":2},"Media":{"Camera":3}})", R"({"Tools & Media":{"Camera":5}})"},
      {R"({"Apps":{"Vezozoru Dari Viriv":4,"Files":1}})",
       R"({"Faith & Worship":{"Vezozoru Dari Viriv":4},"System & Apps":{"Files":1}})"},
      {R"({"Personal":{"Journal":1,"Notes":2}})", R"({"Productivity":{"Journal":1},"Personal":{"Notes":2}})"},
      {R"({"Health & Fitness":{"Calendar":1},"Vuduvavion":{"Run":2}})", R"({"Personal":{"Calendar":1,"Run":2}})"},
      {R"({"University":{"Courses":1},"File Manager":{"Dara":1},"System":{"Wi-Fi":1}})",
       R"({"Productivity":{"Courses":1},"System & Apps":{"Dara":1,"Wi-Fi":1}})"},
      {R"({"Faith & Worship":{"Altar":0,"Bible":-1,"Verse":"2","Chapel":1.5,"Wordboard":3},"Odd":7})",
       R"({"Faith & Worship":{"Wordboard":3}})"},
  };
  for (const Case& c : cases) {
    store_.setString(DiroTempleUsage::kClicksKey, c.stored);
    auto restored = usage();
    runUntilComplete(restored->load());
    // Rebuilt as JSON so that the nested counts can be compared with the expected text in one
    // step.
    Json clicks = Json::object();
    for (const auto& [subject, inner] : restored->clicks()) {
      for (const auto& [destination, count] : inner) clicks[subject][destination] = count;
    }
    EXPECT_EQ(clicks, Json::parse(c.restored)) << c.stored;
  }
}

TEST_F(TempleUsageTest, RecordsCountAndSaveAndRecentUseExpiresAfter72Hours) {
  auto temple = usage();
  runUntilComplete(temple->load());
  EXPECT_EQ(notifications_, 1);  // no stored clicks: one notification, after the recent visits
  runUntilComplete(temple->record("Faith & Worship", "Bible"));
  runUntilComplete(temple->record("Faith & Worship", "Bible"));
  // Puts the Camera one hour behind the Bible, so the two expire at different moments.
  clock_.advance(1h);
  runUntilComplete(temple->record("Tools & Media", "Camera"));
  runUntilComplete(temple->setFavesEnabled(true));
  EXPECT_EQ(temple->destinationCount("Faith & Worship", "Bible"), 2);
  EXPECT_EQ(temple->destinationCount("Faith & Worship", "Altar"), 0);
  EXPECT_TRUE(temple->usedRecently("Faith & Worship", "Bible"));
  EXPECT_FALSE(temple->usedRecently("Faith & Worship", "Altar"));

  // Stored, and read back by a new instance.
  auto again = usage();
  runUntilComplete(again->load());
  EXPECT_EQ(again->destinationCount("Faith & Worship", "Bible"), 2);
  EXPECT_TRUE(again->favesEnabled());
  EXPECT_EQ(again->lastUsed("Tools & Media", "Camera"), temple->lastUsed("Tools & Media", "Camera"));

  // Read after the second instance has loaded, because loading notifies too and would spoil the
  // difference.
  const int before = notifications_;
  // With the hour above this makes 72 hours less 1 ms since the Bible was opened, the last moment
  // at which it still counts as recent.
  clock_.advance(71h - 1ms);
  EXPECT_TRUE(temple->usedRecently("Faith & Worship", "Bible"));
  EXPECT_EQ(notifications_, before);
  clock_.advance(1ms);  // exactly 72 hours after the Bible was opened
  EXPECT_FALSE(temple->usedRecently("Faith & Worship", "Bible"));
  EXPECT_TRUE(temple->usedRecently("Tools & Media", "Camera"));
  EXPECT_EQ(notifications_, before + 2);  // both instances heard it
  // Now 73 hours after the start, which is exactly 72 after the Camera was opened. With nothing
  // recent left, no timer may stay pending.
  clock_.advance(1h);
  EXPECT_FALSE(temple->usedRecently("Tools & Media", "Camera"));
  EXPECT_EQ(clock_.pendingTimers(), 0u);

  // After dispose a record changes nothing and saves nothing.
  const std::string saved = *store_.getString(DiroTempleUsage::kClicksKey);
  temple->dispose();
  runUntilComplete(temple->record("Faith & Worship", "Bible"));
  EXPECT_EQ(temple->destinationCount("Faith & Worship", "Bible"), 2);
  EXPECT_EQ(*store_.getString(DiroTempleUsage::kClicksKey), saved);
}

TEST_F(TempleUsageTest, RankKeepsInputOrderForEqualScores) {
  // Positions 1 and 3 score 5 and come first, then 0 and 2 with 3. Within each pair the input
  // order stays, which an unstable sort would not guarantee.
  const std::vector<int> scores = {3, 5, 3, 5};
  std::vector<int> positions = {0, 1, 2, 3};
  EXPECT_EQ(DiroTempleUsage::rank(positions, [&](int position) { return scores[position]; }),
            (std::vector<int>{1, 3, 0, 2}));
  EXPECT_TRUE(DiroTempleUsage::rank(std::vector<int>{}, [](int x) { return x; }).empty());
}

}  // namespace
}  // namespace diro::rings
