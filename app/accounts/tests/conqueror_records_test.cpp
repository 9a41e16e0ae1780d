// The Vizudavar records: passage checks in their order, the passage's JSON form, and the
// checks of the backend's answer against the request it answers.

#include <diro/accounts/ostrel_conqueror_evidence.h>
#include <diro/accounts/ostrel_conqueror_reply.h>

#include <gtest/gtest.h>

namespace diro::accounts {
namespace {

using platform::Json;
using platform::OrderedJson;

// A small valid passage that spans one word, 0 to 1. Tests change single members of it, so a
// failure comes from the changed member.
Json passageJson() {
  return {{"bookId", "b"}, {"title", "t"}, {"source", "s"}, {"matchedTerm", "m"},
          {"wordStart", 0}, {"wordEnd", 1}, {"text", "x"}};
}

// Only FormatError is turned into text; an exception of another type leaves the function and fails
// the test.
std::string failureOf(const Json& passage) {
  try {
    OstrelConquerorPassage::fromJson(passage);
  } catch (const FormatError& error) {
    return error.what();
  }
  return "";
}

TEST(ConquerorPassageTest, ChecksTheBoundsFirstThenEachText) {
  const std::string bounds = "Invalid Vizudavar passage bounds.";
  const std::string text = "Invalid Vizudavar passage.";
  struct Case {
    const char* member;
    Json value;
    std::string failure;
  };
  // A bound must be a whole number: 0.0 is refused although it equals 0. The text members are
  // tried at their longest accepted length and one character beyond it, such as 200 and 201 for
  // matchedTerm.
  const Case cases[] = {
      {"wordStart", 10, bounds},  // start == end
      {"wordStart", -1, bounds},
      {"wordStart", 0.0, bounds},
      {"wordStart", "0", bounds},
      {"wordEnd", nullptr, bounds},
      {"bookId", std::string(1000, 'b'), ""},
      {"bookId", std::string(1001, 'b'), text},
      {"title", "", text},
      {"source", 7, text},
      {"matchedTerm", std::string(200, 'm'), ""},
      {"matchedTerm", std::string(201, 'm'), text},
      {"text", std::string(16000, 'x'), ""},
      {"text", std::string(16001, 'x'), text},
  };
  for (const Case& c : cases) {
    Json passage = passageJson();
    // Set before the case's own member, so that a case for wordEnd replaces it and the wordStart
    // case of 10 gives an empty span.
    passage["wordEnd"] = 10;
    passage[c.member] = c.value;
    // The value is cut to 20 characters to keep the texts of up to 16,001 characters out of the
    // failure message.
    EXPECT_EQ(failureOf(passage), c.failure) << c.member << " = " << c.value.dump().substr(0, 20);
  }
  // Broken bounds win over a broken text.
  Json both = passageJson();
  // With wordStart at 0 this makes the span empty.
  both["wordEnd"] = 0;
  both["text"] = "";
  EXPECT_EQ(failureOf(both), bounds);
  Json missing = passageJson();
  missing.erase("matchedTerm");
  // A missing member gives the same failure as one of the wrong type.
  EXPECT_EQ(failureOf(missing), text);
}

TEST(ConquerorPassageTest, WritesItsMembersInTheirOrder) {
  Json input = passageJson();
  input["wordStart"] = 10;
  // The span is 1011 - 10 = 1001 words, the widest that the helper's client test shows as
  // accepted.
  input["wordEnd"] = 1011;
  OrderedJson written = OstrelConquerorPassage::fromJson(input).toJson();
  std::vector<std::string> keys;
  for (auto it = written.begin(); it != written.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"bookId", "title", "source", "matchedTerm", "wordStart",
                                            "wordEnd", "text"}));
  EXPECT_EQ(written["wordEnd"], 1011);
  // Reading the written form back gives an equal passage, so toJson() loses nothing that the
  // comparison covers.
  EXPECT_EQ(OstrelConquerorPassage::fromJson(written), OstrelConquerorPassage::fromJson(input));
}

TEST(ConquerorEvidenceTest, BoundsTheRevisionAndThePassageCount) {
  const OstrelConquerorPassage passage = OstrelConquerorPassage::fromJson(passageJson());
  // Both limits are met at once, with 128 characters and 20 passages; the lines below go one past
  // each, or leave the revision empty.
  EXPECT_NO_THROW(OstrelConquerorEvidence(std::string(128, 'r'), std::vector(20, passage)));
  EXPECT_THROW(OstrelConquerorEvidence(std::string(129, 'r'), {}), FormatError);
  EXPECT_THROW(OstrelConquerorEvidence("", {}), FormatError);
  EXPECT_THROW(OstrelConquerorEvidence("r", std::vector(21, passage)), FormatError);
}

// The request id and revision match the arguments that the tests pass to fromJson(). The sources
// mix two objects with a text between them.
OrderedJson replyJson() {
  return {{"protocol", "ostrel.conqueror.v1"},
          {"requestId", "17-0"},
          {"corpusRevision", "rev-7"},
          {"answer", "Noah built it."},
          {"sources", OrderedJson::array({{{"z", 1}, {"a", 2}}, "a text", {{"bookId", "b"}}})}};
}

TEST(ConquerorReplyTest, KeepsTheObjectSourcesInOrder) {
  OstrelConquerorReply reply = OstrelConquerorReply::fromJson(replyJson(), "17-0", "rev-7");
  EXPECT_EQ(reply.answer(), "Noah built it.");
  // The text among the three sources is dropped without failing the reply, so index 1 below is the
  // third source sent.
  ASSERT_EQ(reply.sources().size(), 2u);
  // "z" still comes before "a", so the members of a source keep the order they were sent in and
  // are not sorted.
  EXPECT_EQ(reply.sources()[0].begin().key(), "z");
  EXPECT_EQ(reply.sources()[1]["bookId"], "b");
  // A plain decoded object is accepted the same way.
  EXPECT_EQ(OstrelConquerorReply::fromJson(Json::parse(replyJson().dump()), "17-0", "rev-7").answer(),
            "Noah built it.");
}

TEST(ConquerorReplyTest, RefusesRepliesThatDoNotAnswerTheRequest) {
  struct Case {
    const char* name;
    std::function<void(OrderedJson&)> change;
  };
  const Case cases[] = {
      {"other request id", [](OrderedJson& r) { r["requestId"] = "18-0"; }},
      {"other corpus revision", [](OrderedJson& r) { r["corpusRevision"] = "rev-8"; }},
      {"other protocol", [](OrderedJson& r) { r["protocol"] = "ostrel.conqueror.v2"; }},
      {"no protocol", [](OrderedJson& r) { r.erase("protocol"); }},
      {"blank answer", [](OrderedJson& r) { r["answer"] = " \n "; }},
      {"answer not a text", [](OrderedJson& r) { r["answer"] = 5; }},
      {"answer too long", [](OrderedJson& r) { r["answer"] = std::string(32001, 'a'); }},
      {"21 sources", [](OrderedJson& r) { r["sources"] = OrderedJson::array(); for (int i = 0; i < 21; ++i) r["sources"].push_back({{"i", i}}); }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh valid reply and breaks one thing in it.
    OrderedJson reply = replyJson();
    c.change(reply);
    try {
      OstrelConquerorReply::fromJson(reply, "17-0", "rev-7");
      ADD_FAILURE() << c.name << " accepted";
    } catch (const FormatError& error) {
      // All these refusals share one sentence, so the text does not tell which check failed.
      EXPECT_STREQ(error.what(), "Invalid Vizudavar response.") << c.name;
    }
  }
  OrderedJson longest = replyJson();
  longest["answer"] = std::string(32000, 'a');
  // Sources that are not a list count as none and the answer is kept, whereas a list of 21 refuses
  // the whole reply.
  longest["sources"] = "not a list";
  EXPECT_TRUE(OstrelConquerorReply::fromJson(longest, "17-0", "rev-7").sources().empty());
  EXPECT_THROW(OstrelConquerorReply::fromJson(OrderedJson::array(), "17-0", "rev-7"), FormatError);
}

}  // namespace
}  // namespace diro::accounts
