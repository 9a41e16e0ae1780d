/*
 * Checks how a gift request is saved until it is settled, so that a repeated attempt finds the
 * same request. The first tests cover the text form, the comparison of requests, and the making of
 * gift keys and preference names. The store tests then claim, read and clear through stores that
 * share one preference file. User and chat choose the saved place, while the recipient is compared
 * with what is found there. Claims for one place run one after the other, and each step looks at
 * the file afresh.
 */
#include <diro/testing/preference_written.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/platform/task.h>
#include <diro/rings/pending_gift.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace diro::rings {
namespace {

using platform::PreferenceStore;
using platform::runUntilComplete;
using diro::testing::failureOf;

const DiroPendingGift kCandles{"candle", "Altar candle", 2, "friend-uid", "gift_0123456789abcdef"};

TEST(PendingGift, IsSavedInOneOrderAndReadBackStrictly) {
  // The member order is part of the format: a store test below compares the saved text with
  // encode() as a string.
  EXPECT_EQ(kCandles.encode(),
            R"({"productId":"candle","name":"Altar candle","quantity":2,"recipientUid":"friend-uid",)"
            R"("key":"gift_0123456789abcdef"})");
  EXPECT_EQ(DiroPendingGift::decode(kCandles.encode()), kCandles);

  struct Case {
    const char* label;
    std::string text;
    bool reads;
  };
  // A fragment without quantity and key, so that the cases built on it differ from a readable
  // request in one of those two.
  const std::string good = R"("productId":"p","name":"","recipientUid":"r")";
  // A key has at least 8 characters and fewer than 129, with letters, digits, - and _ among those
  // allowed. The quantity must be written as an integer: 2.0 is refused although its value is
  // whole, and 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit number.
  const std::vector<Case> cases = {
      {"eight-character key", "{" + good + R"(,"quantity":1,"key":"abcd-_89"})", true},
      {"quantity 0", "{" + good + R"(,"quantity":0,"key":"abcdefgh"})", false},
      {"real quantity", "{" + good + R"(,"quantity":2.0,"key":"abcdefgh"})", false},
      {"quantity as text", "{" + good + R"(,"quantity":"2","key":"abcdefgh"})", false},
      {"no quantity", "{" + good + R"(,"key":"abcdefgh"})", false},
      {"huge quantity", "{" + good + R"(,"quantity":18446744073709551615,"key":"abcdefgh"})", false},
      {"seven-character key", "{" + good + R"(,"quantity":1,"key":"abcdefg"})", false},
      {"key with a slash", "{" + good + R"(,"quantity":1,"key":"abcd/efgh"})", false},
      {"key too long", "{" + good + R"(,"quantity":1,"key":")" + std::string(129, 'a') + "\"}", false},
      {"empty product", R"({"productId":"","name":"","recipientUid":"r","quantity":1,"key":"abcdefgh"})", false},
      {"name not text", R"({"productId":"p","name":3,"recipientUid":"r","quantity":1,"key":"abcdefgh"})", false},
      {"no recipient", R"({"productId":"p","name":"","quantity":1,"key":"abcdefgh"})", false},
      {"an array", "[1,2]", false},
      {"not JSON", "{productId", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Stays empty when decode succeeds. An exception of another type is not caught here and fails
    // the test.
    std::string failure;
    try {
      DiroPendingGift::decode(c.text);
    } catch (const FormatError& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, c.reads ? "" : "Invalid pending gift");
  }

  // The name is just for display, so a product renamed in the meantime still counts as the same
  // request.
  DiroPendingGift renamed = kCandles;
  renamed.name = "Another name";
  EXPECT_TRUE(renamed.sameRequest(kCandles));
  // The unary plus turns the lambdas into plain function pointers; without it they would have four
  // different types and could not share one list.
  for (auto change : {+[](DiroPendingGift& g) { g.key = "gift_other000"; }, +[](DiroPendingGift& g) { g.quantity = 3; },
                      +[](DiroPendingGift& g) { g.productId = "lamp"; },
                      +[](DiroPendingGift& g) { g.recipientUid = "someone"; }}) {
    DiroPendingGift other = kCandles;
    change(other);
    EXPECT_FALSE(other.sameRequest(kCandles));
  }
}

TEST(PendingGift, KeysAreRandomAndPlacesAreEncoded) {
  const std::string first = diroNewGiftKey();
  // The prefix and 32 hex digits make 37 characters, a key that decode accepts.
  EXPECT_TRUE(std::regex_match(first, std::regex("gift_[0-9a-f]{32}"))) << first;
  EXPECT_NE(first, diroNewGiftKey());
  EXPECT_EQ(diroPendingGiftKey("a b", "chat/1"), "diro.airdrop.pending.a%20b.chat%2F1");
  // Punctuation such as - _ . ! ~ * ' ( ) stays as it is, and the two UTF-8 bytes of the letter
  // are encoded separately.
  EXPECT_EQ(diroPendingGiftKey("u-_.!~*'()", "\xC3\xA9"), "diro.airdrop.pending.u-_.!~*'().%C3%A9");
}

// Stores made here share one PreferenceStore and one place, the one named by `key`, and differ at
// most in the recipient.
class PendingGiftStoreTest : public ::testing::Test {
 protected:
  DiroPendingGiftStore storeFor(std::string recipient = "friend-uid") {
    return DiroPendingGiftStore(preferences, "me", "chat-1", std::move(recipient));
  }
  // A fixed answer to the question claim asks: whether the screen that wants the gift is still
  // current.
  static std::function<bool()> current(bool value) {
    return [value] { return value; };
  }

  diro::testing::TemporaryDirectory directory;
  // Declared after `directory`, from which its path is built.
  PreferenceStore preferences{directory / "prefs" / "preferences.json"};
  const std::string key = diroPendingGiftKey("me", "chat-1");
};

TEST_F(PendingGiftStoreTest, TheFirstClaimIsKeptAndEveryLaterOneGetsIt) {
  DiroPendingGiftStore store = storeFor();
  EXPECT_EQ(runUntilComplete(store.read()), std::nullopt);
  EXPECT_EQ(failureOf(store.claim(kCandles, current(false))), "The account changed");
  EXPECT_FALSE(preferences.contains(key)) << "nothing is saved for a screen that is no longer current";

  // Two screens of the same chat claim one after the other, in the order they asked.
  DiroPendingGift lamp{"lamp", "Lamp", 1, "friend-uid", "gift_lamp0000"};
  auto first = diro::testing::startTask(store.claim(kCandles, current(true)));
  auto second = diro::testing::startTask(storeFor().claim(lamp, current(true)));
  // Waits for the second claim first; it can't finish before the first one, which was queued ahead
  // of it.
  ASSERT_TRUE(second.finish() && first.finish());
  EXPECT_EQ(first.state->value, kCandles);
  EXPECT_EQ(second.state->value, kCandles) << "the second claim finds the first one's request";
  EXPECT_EQ(preferences.getString(key), kCandles.encode());
  EXPECT_EQ(runUntilComplete(store.read()), kCandles);

  // The recipient is not part of the preference name, so this store finds the candles meant for
  // friend-uid and refuses them instead of returning them or saving over them.
  EXPECT_EQ(failureOf(storeFor("someone-else").read()), "Pending recipient changed");
  EXPECT_EQ(failureOf(storeFor("someone-else").claim(lamp, current(true))), "Pending recipient changed");
  // No queue stays behind for a place once its work is done, not even after the refused steps.
  EXPECT_EQ(platform::KeyedSerialQueues::shared().pendingKeys(), 0u);
}

TEST_F(PendingGiftStoreTest, OnlyTheSameRequestIsCleared) {
  DiroPendingGiftStore store = storeFor();
  EXPECT_TRUE(runUntilComplete(store.clear(kCandles))) << "nothing saved is as good as cleared";
  runUntilComplete(store.claim(kCandles, current(true)));
  // Same product, quantity and recipient, but another key: a different attempt, which must not
  // remove the saved one.
  DiroPendingGift other = kCandles;
  other.key = "gift_another1";
  EXPECT_FALSE(runUntilComplete(store.clear(other)));
  EXPECT_TRUE(preferences.contains(key));
  DiroPendingGift renamed = kCandles;
  renamed.name = "Renamed";
  EXPECT_TRUE(runUntilComplete(store.clear(renamed)));
  EXPECT_FALSE(preferences.contains(key));

  // A value with most members missing. Clearing has to decode it for the comparison, so it fails
  // and deletes nothing.
  ASSERT_TRUE(diro::testing::written(preferences.setString(key, R"({"productId":"p"})")));
  EXPECT_EQ(failureOf(store.clear(kCandles)), "Invalid pending gift");
  EXPECT_TRUE(preferences.contains(key)) << "a value that does not read is left for review";
}

TEST_F(PendingGiftStoreTest, EveryStepReadsWhatAnotherStoreWrote) {
  // Another copy of the store (another process) saved a request meanwhile.
  runUntilComplete(storeFor().read());
  // A second object on the same file. The read before it gave the first object a chance to hold on
  // to "nothing saved", which the claim below must not rely on.
  PreferenceStore elsewhere(preferences.file());
  ASSERT_TRUE(diro::testing::written(elsewhere.setString(key, kCandles.encode())));
  DiroPendingGift lamp{"lamp", "Lamp", 1, "friend-uid", "gift_lamp0000"};
  // Returns the candles written elsewhere and not the lamp it was asked to save.
  EXPECT_EQ(runUntilComplete(storeFor().claim(lamp, current(true))), kCandles);
  ASSERT_TRUE(diro::testing::written(elsewhere.remove(key)));
  EXPECT_EQ(runUntilComplete(storeFor().read()), std::nullopt);
}

TEST_F(PendingGiftStoreTest, ARequestTheStoreDidNotKeepIsNotClaimed) {
  // Saves an unrelated value first, so that the preference folder exists and can be moved away.
  ASSERT_TRUE(diro::testing::written(preferences.setString("diro.other.v1", "kept")));
  const std::filesystem::path folder = preferences.file().parent_path();
  std::filesystem::rename(folder, directory / "moved");
  // A plain file now stands where the folder was, so nothing can be created below that path and
  // the save fails.
  std::ofstream(folder) << "not a folder";
  EXPECT_NE(failureOf(storeFor().claim(kCandles, current(true))), "");
  std::filesystem::remove(folder);
  std::filesystem::rename(directory / "moved", folder);
  // With the folder back, nothing is found: the failed claim left no trace in the file, nor in the
  // memory of the shared PreferenceStore.
  EXPECT_EQ(runUntilComplete(storeFor().read()), std::nullopt);
}

}  // namespace
}  // namespace diro::rings
