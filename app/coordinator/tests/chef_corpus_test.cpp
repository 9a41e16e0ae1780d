// The culinary library, its passage choice and the recipe service against the loopback backend.

#include <diro/coordinator/chef_corpus.h>
#include <diro/coordinator/zidire_dare_service.h>

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/testing/failure_of.h>

#include <gtest/gtest.h>

#include <random>

namespace diro::coordinator {
namespace {

using accounts::testing::SignedInTestAccount;
using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using diro::testing::failureOf;
using platform::Json;
using platform::Task;

// Wraps name and text pairs in the object that fromJson reads, a "books" list of file_name and
// content members.
Json books(std::vector<std::pair<std::string, std::string>> contents) {
  Json list = Json::array();
  for (auto& [name, content] : contents) list.push_back({{"file_name", name}, {"content", content}});
  return {{"books", list}};
}

TEST(DiroChefCorpus, CutsBooksIntoPassages) {
  // After the cut at 1000 characters, 500 letters and the punctuation remain. The spaces before
  // the comma and the full stop vanish, and the line breaks and space after the comma shrink to
  // one space, which gives ", b.".
  const std::string long_text = std::string(1500, 'a') + "   ,\n\n b .";
  const DiroChefCorpus corpus = DiroChefCorpus::fromJson(
      {{"books", {{{"file_name", "  "}, {"content", long_text}}, "not a book", {{"content", 7}},
                  {{"file_name", "Soups"}, {"content", "  Broth  "}}}}});
  // Four list entries give three passages: two from the long book, none from the bare string or
  // the entry with numeric content, and one from "Soups". The blank file name is replaced by a
  // default title.
  ASSERT_EQ(corpus.passages().size(), 3u);
  EXPECT_EQ(corpus.passages()[0], (DiroChefPassage{"Untitled culinary book", std::string(1000, 'a')}));
  EXPECT_EQ(corpus.passages()[1].content, std::string(500, 'a') + ", b.");
  EXPECT_EQ(corpus.passages()[2], (DiroChefPassage{"Soups", "Broth"}));

  struct Case {
    Json decoded;
    const char* failure;
  };
  // The two messages tell a wrong shape from an empty result: an array has no "books" member at
  // all, while the second input has a book whose content is only whitespace.
  const Case failures[] = {{Json::array(), "Missing culinary books."},
                           {{{"books", {{{"content", "  \n "}}}}}, "No culinary book content."}};
  for (const Case& c : failures) {
    std::string failure;
    try {
      DiroChefCorpus::fromJson(c.decoded);
    } catch (const FormatError& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, c.failure);
  }
}

TEST(DiroChefCorpus, ChoosesLongMatchingPassagesOnly) {
  const std::string filler(200, 'x');
  // "lentil soup " is 12 characters, so 208 more make 220, which is too short, and 209 make 221,
  // which is enough. "Nothing" is long enough but shares no word with the request.
  const DiroChefCorpus corpus = DiroChefCorpus::fromJson(books({
      {"Short", "lentil soup " + std::string(208, 'y')},               // 220 characters: never
      {"Lentils", "lentil soup " + std::string(209, 'y')},             // 221 characters
      {"Butter", "Brown butter " + filler + filler},                     // a kitchen word only
      {"Nothing", std::string(300, 'z')},
  }));
  // The fixed seed makes the random choice the same on every run.
  std::mt19937 random(7);
  std::vector<std::string> names;
  for (const DiroChefPassage& passage : corpus.retrieveCreative("Lentil soup", random)) {
    names.push_back(passage.bookName);
  }
  // Sorted so that the test depends on which passages are chosen and not on their order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Butter", "Lentils"}));
  // No passage mentions quinoa, so the single result can't come from a match on the request
  // itself.
  EXPECT_TRUE(corpus.retrieveCreative("quinoa", random).size() == 1u);

  // Many matches: twelve chosen among the forty best.
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 60; ++i) many.emplace_back("Book " + std::to_string(i), "garlic " + filler + filler);
  EXPECT_EQ(DiroChefCorpus::fromJson(books(many)).retrieveCreative("garlic", random).size(), 12u);
}

TEST(DiroChefReply, FencedJsonBecomesHeadingsAndBullets) {
  // A camelCase key is split with its capital kept ("Cooking Time"), while an underscore becomes a
  // plain space ("Serving size"). The blank list entry gets no bullet, and the null member loses
  // its heading as well.
  EXPECT_EQ(formatChefReply("```json\n{\"ingredients\":[\"2 eggs\",\" \",\"salt\"],\"cookingTime\":\"10 min\","
                            "\"serving_size\":2,\"notes\":null}\n```"),
            "Ingredients\n• 2 eggs\n• salt\n\nCooking Time\n10 min\n\nServing size\n2");
  EXPECT_EQ(formatChefReply("  Plain recipe text  "), "Plain recipe text");
  std::string deep = "1";
  // Wraps the number in 13 arrays, which is over the limit; the test does not pin down where the
  // limit lies.
  for (int i = 0; i < 13; ++i) deep = "[" + deep + "]";
  std::string failure;
  try {
    formatChefReply(deep);
  } catch (const FormatError& error) {
    failure = error.what();
  }
  EXPECT_EQ(failure, "Recipe nesting too deep.");
  // The variable still holds the previous message here, so a call that throws nothing also fails
  // the comparison below.
  try {
    formatChefReply("{\"a\":[]}");
  } catch (const FormatError& error) {
    failure = error.what();
  }
  EXPECT_EQ(failure, "Empty recipe.");
}

// Runs the service against a signed-in account on the fake backend, whose chef function stores
// each call in sent_ and answers with reply_. Because reply_ is read at call time, a test can
// change it between requests. Both the backend function and the library loader capture the
// fixture, so a service must not be used after the fixture is gone.
class ZidireDareServiceTest : public ::testing::Test {
 protected:
  ZidireDareServiceTest() {
    account_.backend.function("runDiroPrivateChef", [this](const FakeCallableRequest& call) {
      sent_.push_back(call.data);
      return FakeFirebaseBackend::result({{"content", reply_}});
    });
  }

  FirebaseZidireDareService service(Json library) {
    auto corpus = std::make_shared<const DiroChefCorpus>(DiroChefCorpus::fromJson(library));
    auto controller = account_.controller;
    // The loader is a coroutine lambda: its captures live in the lambda object and not in the
    // coroutine frame, so that object has to outlive the task it starts.
    return FirebaseZidireDareService(
        [this, corpus]() -> Task<std::shared_ptr<const DiroChefCorpus>> {
          ++loads_;
          co_return corpus;
        },
        [controller](std::string name, Json data) {
          return controller->callAuthenticated(std::move(name), std::move(data));
        },
        &clock_, 11);
  }

  SignedInTestAccount account_;
  platform::ManualClock clock_;
  std::vector<Json> sent_;
  std::string reply_ = "# Title: Lentil Stew\nSimmer the lentils.";
  int loads_ = 0;
};

TEST_F(ZidireDareServiceTest, PreparesARecipeFromTheBackendsReply) {
  // The filler lifts both "Stews" passages over the 220-character minimum. "Tail" matches the
  // request but is far too short, so two passages are sent.
  const std::string filler(230, 'x');
  auto chef = service(books({{"Stews", "lentil stew " + filler}, {"Stews", "lentils and cream " + filler},
                             {"Tail", "lentil"}}));
  const wellbeing::DiroPreparedRecipe recipe =
      platform::runUntilComplete(chef.prepareFreeform("  Lentil stew  "));
  EXPECT_EQ(recipe.title, "Lentil Stew");
  EXPECT_EQ(recipe.body, reply_);
  EXPECT_EQ(recipe.mealType, "freeform");
  EXPECT_TRUE(recipe.ingredients.empty());
  // Two passages come from the same book, yet its name is listed once.
  EXPECT_EQ(recipe.sourceBooks, std::vector<std::string>{"Stews"});
  // The id hashes a JSON text of meal type, ingredients and body, in that order and with the line
  // break escaped as \n. Neither the request nor the time goes into it.
  EXPECT_EQ(recipe.id, platform::sha256Hex(R"({"mealType":"freeform","ingredients":[],"body":")" +
                                           std::string("# Title: Lentil Stew\\nSimmer the lentils.") + "\"}"));
  EXPECT_FALSE(recipe.preparedAt.utc);

  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0]["request"], "Lentil stew");
  EXPECT_EQ(sent_[0]["freeform"], true);
  // The digest is taken from the trimmed request, not from the padded text passed in.
  EXPECT_EQ(sent_[0]["idempotencyKey"], "diro-chef-1767225600000000-" + platform::sha256Hex("Lentil stew"));
  EXPECT_EQ(sent_[0]["passages"].size(), 2u);
  for (const Json& passage : sent_[0]["passages"]) EXPECT_GT(passage["content"].get<std::string>().size(), 220u);

  // Another request with the same reply makes the same recipe id.
  reply_ = recipe.body;
  EXPECT_EQ(platform::runUntilComplete(chef.prepareFreeform("Creamy lentils")).id, recipe.id);
}

TEST_F(ZidireDareServiceTest, Failures) {
  const std::string filler(230, 'x');
  auto chef = service(books({{"Breads", "sourdough loaf " + filler}}));
  EXPECT_EQ(failureOf(chef.prepareFreeform("   ")), "Describe the meal or ingredients you would like.");
  // A blank request is turned down before the library is loaded.
  EXPECT_EQ(loads_, 0);
  EXPECT_EQ(failureOf(chef.prepareFreeform("quinoa salad")),
            "Zidire Dare could not ground this meal in its culinary library.");
  // With no matching passage the backend is never called, whereas the blank reply below is found
  // only after a call.
  EXPECT_TRUE(sent_.empty());
  reply_ = "  ";
  EXPECT_EQ(failureOf(chef.prepareFreeform("sourdough")), "Zidire Dare returned no response.");
}

TEST(ZidireDareTitle, TitleLines) {
  struct Case {
    const char* reply;
    const char* title;
  };
  // Leading blank lines are skipped, the number of # signs does not matter, and "Title" matches in
  // any case with or without a space before the colon. A plain heading serves as the title too,
  // but a "Title:" with nothing after it falls back to the default name.
  const Case cases[] = {
      {"\n\n## Title: Green Curry\nbody", "Green Curry"},
      {"TITLE : Soup\nbody", "Soup"},
      {"#  Pancakes\nbody", "Pancakes"},
      {"# Title:\nbody", "Zidire Dare freeform"},
  };
  for (const Case& c : cases) {
    platform::ManualClock clock;
    auto corpus = std::make_shared<const DiroChefCorpus>(
        DiroChefCorpus::fromJson(books({{"B", "garlic " + std::string(230, 'g')}})));
    FirebaseZidireDareService chef(
        [corpus]() -> Task<std::shared_ptr<const DiroChefCorpus>> { co_return corpus; },
        [reply = std::string(c.reply)](std::string, Json) -> Task<Json> { co_return Json{{"content", reply}}; },
        &clock, 1);
    EXPECT_EQ(platform::runUntilComplete(chef.prepareFreeform("garlic")).title, c.title) << c.reply;
  }
}

}  // namespace
}  // namespace diro::coordinator
