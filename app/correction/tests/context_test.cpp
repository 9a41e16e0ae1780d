/*
 * Two parts of the correction context are tested here: the resolver, which turns a text and an
 * audience into a register, and the conversation, which trims the turns it is given and collects
 * familiar names from them. The resolver cases pair a text with an audience and show which of the
 * two decides. The conversation cases work at the edges of its limits, counted in UTF-16 units.
 */
#include <gtest/gtest.h>

#include <diro/correction/wendril_context.h>
#include <diro/correction/wendril_text.h>

namespace diro::correction {
namespace {

TEST(ContextResolverTest, TheAudienceDecidesFirstAndTextCuesOtherwise) {
  struct Case {
    std::string text;
    DiroWendrilAudience audience;
    DiroWendrilRegister expected;
  };
  const std::string longFormal = "Regarding the meeting, the agenda is ready and the room is booked for the whole team today.";
  // One cue is not enough: "thank you" alone stays neutral, and "good morning" with "thank you"
  // makes two points and turns formal. A lone emoji suffices for conversational. Official and
  // client force formal even on "lol!!", and friend and family force conversational even on a
  // formal greeting.
  const std::vector<Case> cases = {
      {"Good morning, thank you for the file.", DiroWendrilAudience::unknown, DiroWendrilRegister::formal},
      {"lol that was great!!", DiroWendrilAudience::unknown, DiroWendrilRegister::conversational},
      {"I'm late", DiroWendrilAudience::unknown, DiroWendrilRegister::neutral},
      {"\xF0\x9F\x98\x80", DiroWendrilAudience::unknown, DiroWendrilRegister::conversational},
      // 2 formal points (thank you, sincerely) against 2 informal ones (gonna, !!).
      {"thank you, sincerely, gonna!!", DiroWendrilAudience::unknown, DiroWendrilRegister::neutral},
      // "regarding" needs its trailing blank: one point only.
      {"thank you for regarding", DiroWendrilAudience::unknown, DiroWendrilRegister::neutral},
      {"thank you for regarding it", DiroWendrilAudience::unknown, DiroWendrilRegister::formal},
      // One phrase point plus the length point of a long sentence.
      {longFormal, DiroWendrilAudience::unknown, DiroWendrilRegister::formal},
      {"sooo good", DiroWendrilAudience::unknown, DiroWendrilRegister::neutral},
      {"yooo bro", DiroWendrilAudience::associate, DiroWendrilRegister::conversational},
      {"lol!!", DiroWendrilAudience::official, DiroWendrilRegister::formal},
      {"lol!!", DiroWendrilAudience::client, DiroWendrilRegister::formal},
      {"Good morning, thank you.", DiroWendrilAudience::friend_, DiroWendrilRegister::conversational},
      {"Good morning, thank you.", DiroWendrilAudience::family, DiroWendrilRegister::conversational},
  };
  const auto& resolver = DiroWendrilContextResolver::instance();
  for (const Case& c : cases) EXPECT_EQ(resolver.resolve(c.text, c.audience), c.expected) << c.text;

  // Cues past the first 8192 units are not read.
  EXPECT_EQ(resolver.resolve(std::string(8192, 'a') + " lol!!", DiroWendrilAudience::unknown), DiroWendrilRegister::neutral);
  // Here the cue ends at unit 8006, inside the part that is read, so the same words count.
  EXPECT_EQ(resolver.resolve(std::string(8000, 'b') + " lol!!", DiroWendrilAudience::unknown), DiroWendrilRegister::conversational);
}

std::vector<int> turnLengths(const DiroWendrilConversation& conversation) {
  std::vector<int> lengths;
  for (const std::string& turn : conversation.turns()) lengths.push_back(static_cast<int>(toUtf16(turn).size()));
  return lengths;
}

TEST(ConversationTest, KeepsTheNewestTurnsWithinTheBudgetWithoutSplittingAPair) {
  std::vector<std::string> eleven;
  for (char c = 'a'; c < 'a' + 11; ++c) eleven.push_back(std::string(3000, c));
  const DiroWendrilConversation spent("chat", eleven);
  // Each turn is cut from 3000 to 2048 units, and eight such turns use up the whole budget of
  // 16384. The three oldest, made of 'a', 'b' and 'c', are therefore left out.
  EXPECT_EQ(turnLengths(spent), std::vector<int>(8, 2048));
  EXPECT_EQ(spent.turns().front().front(), 'd') << "the newest eight, oldest first";
  EXPECT_EQ(spent.turns().back().front(), 'k');

  // Unit 2047 (the last one kept) is the first half of an emoji.
  const std::string split = std::string(2047, 'x') + "\xF0\x9F\x98\x80" + "tail";
  const DiroWendrilConversation surrogate("chat", {split, "short"});
  // Cutting at 2048 would leave half a pair at the end, so the turn gives up one more unit and
  // keeps 2047.
  EXPECT_EQ(turnLengths(surrogate), (std::vector<int>{2047, 5}));
  // An emoji that ends exactly at the cut stays whole.
  const DiroWendrilConversation whole("chat", {std::string(2046, 'x') + "\xF0\x9F\x98\x80" + "tail"});
  EXPECT_EQ(turnLengths(whole), (std::vector<int>{2048}));

  // The budget runs out inside the seventh newest of many short-ish turns.
  std::vector<std::string> uneven(10, std::string(2500, 'y'));
  uneven.back() = std::string(100, 'z');
  // The newest turn takes 100 units and the seven before it 2048 each, 14436 together. The ninth
  // newest gets the remaining 1948 instead of being left out, and the tenth gets nothing.
  EXPECT_EQ(turnLengths(DiroWendrilConversation("chat", uneven)),
            (std::vector<int>{16384 - 100 - 7 * 2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048, 100}));
}

TEST(ConversationTest, FamiliarNamesAreTheMixedCaseWordsOfItsTurns) {
  const DiroWendrilConversation chat("chat", {"call DeShawn and McKay", "see iPhone, Deshawn, MCKAY, eBay"});
  // A capital must follow a lower-case letter inside the word: "Deshawn" has only its first
  // capital and "MCKAY" has no small letter, so neither counts. The result is a sorted set, so the
  // order of the turns does not show in it.
  EXPECT_EQ(chat.familiarNames(), (std::set<std::string>{"DeShawn", "McKay", "eBay", "iPhone"}));
}

}  // namespace
}  // namespace diro::correction
