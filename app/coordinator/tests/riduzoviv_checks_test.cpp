// The checks on what the coordinator sends back: envelopes, plans, capability inputs, report
// values and chunks, and the digest that ties a receipt to its request.

#include <diro/coordinator/riduzoviv_digest.h>
#include <diro/coordinator/riduzoviv_plan.h>
#include <diro/coordinator/riduzoviv_replies.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace diro::coordinator {
namespace {

using platform::OrderedJson;

// The message of what `check` throws, or "" when it passes.
std::string failureOf(const std::function<void()>& check) {
  // Only std::exception is turned into a message; anything else thrown escapes and fails the test
  // by itself.
  try {
    check();
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

OrderedJson envelope(OrderedJson changes) {
  OrderedJson body = {{"reportId", "r1"}, {"reservedMicrodollars", 0}, {"response", "ok"}};
  for (auto member = changes.begin(); member != changes.end(); ++member) {
    body[member.key()] = member.value();
  }
  return body;
}

TEST(RiduzovivEnvelope, AcceptsOnlyTheDocumentedShape) {
  const char* invalid = "Invalid Riduzoviv response.";
  struct Case {
    const char* name;
    // Kept as text because the spelling of a number matters: the parser stores 10 as an integer
    // but 10.0 and 1e3 as floating point, and the check refuses those even though their values are
    // whole.
    std::string body;  // JSON as the coordinator writes it
    const char* failure;
  };
  // The reservation may run from 0 to 250000, both included. A "response" that is present but null
  // is accepted, while a missing one is not. "usage" and "recommendations" may be left out, but
  // must have the right type when they are there.
  const Case cases[] = {
      {"largest reservation", R"({"reportId":"r1","reservedMicrodollars":250000,"response":1})", ""},
      {"one above", R"({"reportId":"r1","reservedMicrodollars":250001,"response":1})", invalid},
      {"negative", R"({"reportId":"r1","reservedMicrodollars":-1,"response":1})", invalid},
      {"decimal point", R"({"reportId":"r1","reservedMicrodollars":10.5,"response":1})", invalid},
      {"whole number with a point", R"({"reportId":"r1","reservedMicrodollars":10.0,"response":1})", invalid},
      {"exponent", R"({"reportId":"r1","reservedMicrodollars":1e3,"response":1})", invalid},
      {"string", R"({"reportId":"r1","reservedMicrodollars":"10","response":1})", invalid},
      {"missing reservation", R"({"reportId":"r1","response":1})", invalid},
      {"null response", R"({"reportId":"r1","reservedMicrodollars":0,"response":null})", ""},
      {"no response", R"({"reportId":"r1","reservedMicrodollars":0})", invalid},
      {"another report", R"({"reportId":"r2","reservedMicrodollars":0,"response":1})", invalid},
      {"usage not an object", R"({"reportId":"r1","reservedMicrodollars":0,"response":1,"usage":[]})", invalid},
      {"recommendations not a list",
       R"({"reportId":"r1","reservedMicrodollars":0,"response":1,"recommendations":{}})", invalid},
      {"unknown members ignored", R"({"reportId":"r1","reservedMicrodollars":0,"response":1,"extra":2})", ""},
      {"not an object", R"([1])", invalid},
  };
  for (const Case& c : cases) {
    // Parsed outside failureOf, so a syntax error in a row surfaces as itself and is not compared
    // as if the envelope check had thrown it.
    const OrderedJson body = OrderedJson::parse(c.body);
    EXPECT_EQ(failureOf([&] { checkRiduzovivEnvelope(body, "r1"); }), c.failure) << c.name;
  }
}

TEST(RiduzovivReportValue, TextOrPagedDescriptor) {
  // A valid digest is 64 lower-case hex digits; the rows below vary the length and the case one at
  // a time. The chunk count may run from 1 to 1000.
  const std::string digest(64, 'a');
  const char* invalid = "Invalid saved report.";
  struct Case {
    const char* name;
    OrderedJson value;
    const char* failure;
  };
  const Case cases[] = {
      {"text", "The report", ""},
      {"blank text", " \n\t", invalid},
      {"one chunk", {{"paged", true}, {"chunks", 1}, {"sha256", digest}}, ""},
      {"a thousand chunks", {{"paged", true}, {"chunks", 1000}, {"sha256", digest}}, ""},
      {"no chunks", {{"paged", true}, {"chunks", 0}, {"sha256", digest}}, invalid},
      {"1001 chunks", {{"paged", true}, {"chunks", 1001}, {"sha256", digest}}, invalid},
      {"not paged", {{"paged", false}, {"chunks", 1}, {"sha256", digest}}, invalid},
      {"upper-case digest", {{"paged", true}, {"chunks", 1}, {"sha256", std::string(64, 'A')}}, invalid},
      {"short digest", {{"paged", true}, {"chunks", 1}, {"sha256", std::string(63, 'a')}}, invalid},
      {"null", nullptr, invalid},
  };
  for (const Case& c : cases) {
    // The value read is dropped, as only whether the call throws matters here.
    EXPECT_EQ(failureOf([&] { (void)readRiduzovivReportValue(c.value); }), c.failure) << c.name;
  }
}

TEST(RiduzovivReportChunk, MustBeTheChunkAskedFor) {
  const char* invalid = "Invalid report chunk.";
  struct Case {
    const char* name;
    OrderedJson reply;
    const char* failure;
  };
  // Every row is judged as the answer to chunk 1 of 3, the numbers passed in the loop below. Index
  // 2 and count 4 are therefore refused although both replies are well formed by themselves.
  const Case cases[] = {
      {"the chunk", {{"index", 1}, {"chunks", 3}, {"text", "b"}}, ""},
      {"another index", {{"index", 2}, {"chunks", 3}, {"text", "b"}}, invalid},
      {"another count", {{"index", 1}, {"chunks", 4}, {"text", "b"}}, invalid},
      {"no text", {{"index", 1}, {"chunks", 3}}, invalid},
      {"text not a string", {{"index", 1}, {"chunks", 3}, {"text", 5}}, invalid},
      {"a string reply", "b", invalid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf([&] { (void)readRiduzovivReportChunk(c.reply, 1, 3); }), c.failure)
        << c.name;
  }
}

// ---- Plans ----

OrderedJson issue(const std::string& id, OrderedJson extra = OrderedJson::object()) {
  OrderedJson value = {{"id", id}, {"title", "Issue " + id}};
  // Extra members are merged last, so a row can add urgency and evidence or replace the default
  // title.
  for (auto member = extra.begin(); member != extra.end(); ++member) value[member.key()] = member.value();
  return value;
}

// The default attribution "i1" matches the one issue that planOf supplies by default, so a row
// that is about something else passes the coverage check without naming issues.
OrderedJson operation(const std::string& id, const std::string& capability, const std::string& input,
                      OrderedJson issueIds = {"i1"}) {
  return {{"id", id}, {"capability", capability}, {"issueIds", issueIds}, {"input", input}};
}

OrderedJson planOf(OrderedJson operations, OrderedJson issues = {issue("i1")},
                   OrderedJson gaps = OrderedJson::array()) {
  // The gaps default to an empty list because the member itself is required: a plan without it
  // fails the coverage check.
  return {{"operations", operations}, {"issues", issues}, {"gaps", gaps}};
}

// Every check in the order the run applies them.
std::string planFailure(const OrderedJson& plan, const std::string& journal = "journal",
                        const std::vector<std::string>* available = nullptr) {
  // The first check to throw decides the message, so the order matters. A plan without an issues
  // list, for example, reports the schedule error from the shape check and never reaches the
  // coverage check. A null `available` leaves capabilities unrestricted.
  return failureOf([&] {
    checkRiduzovivPlanShape(plan);
    checkRiduzovivPlanCoverage(plan);
    checkRiduzovivPlanUrgency(plan, journal);
    checkRiduzovivOperations(plan, available);
  });
}

TEST(RiduzovivPlan, ScheduleAndCoverageLimits) {
  auto operations = [](int count) {
    OrderedJson list = OrderedJson::array();
    for (int i = 0; i < count; ++i) list.push_back(operation("o" + std::to_string(i), "tube.search", "q"));
    return list;
  };
  auto issues = [](int count) {
    OrderedJson list = OrderedJson::array();
    // Numbered from 1 so that the first issue is "i1", the one that the operations and gaps built
    // here refer to.
    for (int i = 1; i <= count; ++i) list.push_back(issue("i" + std::to_string(i)));
    return list;
  };
  // The rows with 64 and 65 issues need an operation that names them all. Otherwise the row with
  // 64 would fail for an omitted issue instead of passing at the limit.
  auto everyIssue = [](int count) {
    OrderedJson ids = OrderedJson::array();
    for (int i = 1; i <= count; ++i) ids.push_back("i" + std::to_string(i));
    return ids;
  };
  auto gaps = [](int count) {
    OrderedJson list = OrderedJson::array();
    for (int i = 0; i < count; ++i) list.push_back({{"issueIds", {"i1"}}, {"reason", "none near"}});
    return list;
  };
  struct Case {
    const char* name;
    OrderedJson plan;
    const char* failure;
  };
  // Each limit is tested at its last accepted value and one above: 32 operations, 64 issues and 20
  // gaps. In the row "operations not a list", the braces around the "id" pair build a JSON object,
  // since the library reads a list of pairs that start with strings as an object.
  const Case cases[] = {
      {"32 operations", planOf(operations(32)), ""},
      {"33 operations", planOf(operations(33)), "Invalid resource schedule."},
      {"operations not a list", {{"operations", {{"id", "o"}}}, {"issues", OrderedJson::array()}},
       "Invalid resource schedule."},
      {"no issues list", {{"operations", OrderedJson::array()}}, "Invalid resource schedule."},
      {"plan not an object", OrderedJson::array(), "Invalid resource schedule."},
      {"64 issues", planOf({operation("o", "tube.search", "q", everyIssue(64))}, issues(64)), ""},
      {"65 issues", planOf({operation("o", "tube.search", "q", everyIssue(65))}, issues(65)),
       "Invalid issue coverage."},
      {"20 gaps", planOf(operations(1), issues(1), gaps(20)), ""},
      {"21 gaps", planOf(operations(1), issues(1), gaps(21)), "Invalid issue coverage."},
      {"no gaps list", {{"operations", operations(1)}, {"issues", issues(1)}}, "Invalid issue coverage."},
  };
  for (const Case& c : cases) EXPECT_EQ(planFailure(c.plan), c.failure) << c.name;
}

TEST(RiduzovivPlan, EveryIssueIsAttributedAndNamed) {
  // The operations below mostly name only i1, so i2 has to be accounted for somewhere else in the
  // plan.
  const OrderedJson two = {issue("i1"), issue("i2")};
  struct Case {
    const char* name;
    OrderedJson plan;
    const char* failure;
  };
  // An operation, a recommendation or a gap can each account for an issue. Some rows break more
  // than one rule and so also fix the order of the checks: with "i9", or with no issue ids, i1 is
  // left unattributed too, yet the fault in the operation is what gets reported. The slash row
  // uses the same id on both sides, so its failure is about the form of the id and not about an
  // unknown reference.
  const Case cases[] = {
      {"issue named only in a recommendation",
       [&] {
         OrderedJson plan = planOf({operation("o1", "tube.search", "q")}, two);
         // The outer braces make a list and the next pair an object; with one pair fewer this
         // would be a bare object. The member is set here because planOf has no parameter for
         // recommendations.
         plan["recommendations"] = {{{"issueIds", {"i2"}}, {"appId", "bible"}, {"action", "a"}, {"reason", "r"}}};
         return plan;
       }(),
       ""},
      {"issue named nowhere", planOf({operation("o1", "tube.search", "q")}, two), "An issue was omitted."},
      {"issue named only in a gap",
       planOf({operation("o1", "tube.search", "q")}, two, {{{"issueIds", {"i2"}}, {"reason", "no app"}}}), ""},
      {"gap without reason",
       planOf({operation("o1", "tube.search", "q")}, two, {{{"issueIds", {"i2"}}, {"reason", "  "}}}),
       "Missing gap reason."},
      {"operation without issues", planOf({operation("o1", "tube.search", "q", OrderedJson::array())}),
       "Missing issue attribution."},
      {"unknown issue", planOf({operation("o1", "tube.search", "q", {"i9"})}), "Unknown issue."},
      {"issue id with a slash", planOf({operation("o1", "tube.search", "q", {"i/1"})}, {issue("i/1")}),
       "Invalid issue."},
      {"repeated issue", planOf({operation("o1", "tube.search", "q")}, {issue("i1"), issue("i1")}),
       "Invalid issue."},
      {"blank title", planOf({operation("o1", "tube.search", "q")}, {{{"id", "i1"}, {"title", " "}}}),
       "Invalid issue."},
  };
  for (const Case& c : cases) EXPECT_EQ(planFailure(c.plan), c.failure) << c.name;
}

TEST(RiduzovivPlan, ReportPipelineNeedsAnEssentialIssueTheJournalSupports) {
  const char* refused = "3D requires an essential need supported by the journal.";
  // The capitals in RENT are there for the first row, whose lower-case evidence must still be
  // found.
  const std::string journal = "I lost my job and the RENT is due Friday.";
  struct Case {
    const char* name;
    OrderedJson issueExtra;
    const char* capability;
    const char* failure;
  };
  // Both boost capabilities need an issue that is marked essential and has evidence that occurs in
  // the journal. The blank row needs a rule of its own, because a single space does occur in the
  // journal and would pass a plain substring search.
  const Case cases[] = {
      {"evidence quoted in other case", {{"urgency", "essential"}, {"evidence", "the rent is due"}}, "boost.3d", ""},
      {"ministry alike", {{"urgency", "essential"}, {"evidence", "lost my job"}}, "boost.ministry", ""},
      {"evidence not in the journal", {{"urgency", "essential"}, {"evidence", "my car broke"}}, "boost.3d", refused},
      {"not essential", {{"urgency", "high"}, {"evidence", "lost my job"}}, "boost.ministry", refused},
      {"blank evidence", {{"urgency", "essential"}, {"evidence", " "}}, "boost.3d", refused},
      {"other capabilities need nothing", OrderedJson::object(), "tube.search", ""},
  };
  for (const Case& c : cases) {
    const OrderedJson plan = planOf({operation("o1", c.capability, "help")}, {issue("i1", c.issueExtra)});
    EXPECT_EQ(planFailure(plan, journal), c.failure) << c.name;
  }
}

TEST(RiduzovivPlan, OperationGeneralRules) {
  const std::vector<std::string> available = {"tube.search", "local.workout"};
  // Tested with local.notes because tube.search has a tighter limit of its own, 100 units, which
  // would get in the way.
  const std::string longest(1500, 'x');
  struct Case {
    const char* name;
    OrderedJson operations;
    // When true, the plan is checked against `available`; when false, a null list is passed, which
    // is why jobs.board is accepted in the last row and refused earlier.
    bool fromPlanRequest;
    const char* failure;
  };
  // Length is counted in UTF-16 units. The emoji takes a surrogate pair, so 1499 letters plus one
  // emoji make 1501 units and are refused, though they are only 1500 characters. The repeated-id
  // row gives its two operations different inputs, so the id alone causes the failure.
  const Case cases[] = {
      {"input of 1,500 units", {operation("o1", "local.notes", longest)}, false, ""},
      {"input of 1,501 units", {operation("o1", "local.notes", longest + "x")}, false, "Invalid resource call."},
      {"1,500 units with a character outside the BMP",
       {operation("o1", "local.notes", std::string(1499, 'x') + "\xF0\x9F\x99\x8F")}, false, "Invalid resource call."},
      {"blank input", {operation("o1", "tube.search", " \n")}, false, "Invalid resource call."},
      {"repeated id", {operation("o1", "tube.search", "a"), operation("o1", "tube.search", "b")}, false,
       "Invalid resource call."},
      {"id with a space", {operation("o 1", "tube.search", "a")}, false, "Invalid resource call."},
      {"capability not offered", {operation("o1", "jobs.board", "a")}, true, "Invalid resource call."},
      {"capability offered", {operation("o1", "local.workout", "easy")}, true, ""},
      {"status plans are not held to the offer", {operation("o1", "jobs.board", "a")}, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(planFailure(planOf(c.operations), "journal", c.fromPlanRequest ? &available : nullptr), c.failure)
        << c.name;
  }
}

TEST(RiduzovivPlan, CapabilityInputs) {
  struct Case {
    const char* capability;
    // Always a string: some capabilities take plain text, others expect a JSON object written
    // inside it.
    std::string input;
    const char* failure;
  };
  // Sixteen keywords are the most that codex.fusion accepts; a row below adds a seventeenth and is
  // refused.
  const std::string keywords16 = R"(["a","b","c","d","e","f","g","h","i","j","k","l","m","n","o","p"])";
  // Null and missing are not alike: maxSpend may be null, but radiusKm may not, though it can be
  // left out. A free budget goes with a maxSpend of 0 or null, not 5. Unlike in the envelope,
  // unknown members are refused, as "area" and the "radius" for jobs show. A prayer keyword may
  // have spaces around it but not within it, so " courage " passes and "inner peace" fails. Text
  // that does not parse gets a message of its own, apart from the one for wrong members.
  const Case cases[] = {
      {"local.workout", "easy", ""},
      {"local.workout", "Easy", "Invalid workout input."},
      {"tube.search", std::string(100, 'q'), ""},
      {"tube.search", std::string(101, 'q'), "Invalid resource query length."},
      {"dizododav.study", std::string(1000, 'q'), ""},
      {"dizododav.study", std::string(1001, 'q'), "Invalid resource query length."},
      {"local.prayer", R"({"theme":"fear","keywords":["peace"," courage "]})", ""},
      {"local.prayer", R"({"theme":"fear","keywords":["inner peace"]})", "Invalid prayer search."},
      {"local.prayer", R"({"theme":"fear","keywords":["a","b","c","d","e","f"]})", "Invalid prayer search."},
      {"local.prayer", R"({"theme":"fear","keywords":[]})", "Invalid prayer search."},
      {"vuruza.discover", R"({"issue":"lonely","issueKind":"ongoing","budget":"moderate","radiusKm":40})", ""},
      {"vuruza.discover", R"({"issue":"lonely","issueKind":"ongoing","budget":"expensive"})", "Invalid Vuruza input."},
      {"vuruza.discover", R"({"issue":"lonely","issueKind":"ongoing","budget":"free","area":"x"})",
       "Invalid Vuruza input."},
      {"vuruza.discover", R"({"issue":"lonely","issueKind":"ongoing","budget":"moderate","maxSpend":-1})",
       "Invalid Vuruza budget."},
      {"vuruza.discover", R"({"issue":"lonely","issueKind":"event","budget":"free","maxSpend":5})",
       "Invalid free budget."},
      {"vuruza.discover", R"({"issue":"lonely","issueKind":"event","budget":"free","maxSpend":0})", ""},
      {"vuruza.discover", R"({"issue":"lonely","issueKind":"event","budget":"free","maxSpend":null})", ""},
      {"vuruza.discover", R"({"issue":"lonely","issueKind":"event","budget":"free","radiusKm":2001})",
       "Invalid Vuruza radius."},
      {"vuruza.discover", R"({"issue":"lonely","issueKind":"event","budget":"free","radiusKm":null})",
       "Invalid Vuruza radius."},
      {"vuruza.discover", R"({"issue":"lonely","issueKind":"event","budget":"free","travel":"yes"})",
       "Invalid Vuruza travel."},
      {"codex.fusion", R"({"question":"Why?","keywords":)" + keywords16 + "}", ""},
      {"codex.fusion", R"({"question":"Why?","keywords":["a","b","c","d","e","f","g","h","i","j","k","l","m","n","o","p","q"]})",
       "Invalid Codex search."},
      {"codex.fusion", R"({"question":" ","keywords":["a"]})", "Invalid Codex search."},
      {"jobs.search", R"({"zip":"11954","keywords":"baker","remoteOnly":false})", ""},
      {"jobs.search", R"({"zip":"1195","keywords":"baker"})", "Invalid Jobs input."},
      {"jobs.search", R"({"zip":"11954","keywords":"baker","radius":5})", "Invalid Jobs input."},
      {"jobs.search", "not json", "The resource input is not valid JSON."},
  };
  for (const Case& c : cases) {
    // The capability and its input are printed on failure because the rows have no names.
    EXPECT_EQ(failureOf([&] { checkRiduzovivCapabilityInput(c.capability, c.input); }), c.failure)
        << c.capability << " " << c.input;
  }
}

// ---- Request digest ----

TEST(RiduzovivDigest, CanonicalFormIgnoresOrderAndPhoneOnlyMembers) {
  const OrderedJson first = OrderedJson::parse(R"({"phase":"section","reportId":"r","b":[{"y":1,"x":2}],"a":"é"})");
  // Same content as `first` with the keys in another order, at the top level and inside the array
  // element, plus two members that the digest leaves out: checkpoint and savedSection.
  const OrderedJson second = OrderedJson::parse(
      R"({"a":"é","reportId":"r","phase":"section","b":[{"x":2,"y":1}],"checkpoint":true,"savedSection":{"section":"part"}})");
  EXPECT_EQ(riduzovivCanonicalJson(first), R"({"a":"é","b":[{"x":2,"y":1}],"phase":"section","reportId":"r"})");
  EXPECT_EQ(riduzovivRequestDigest(first), riduzovivRequestDigest(second));
  // Array order and every other input matter.
  const OrderedJson reordered = OrderedJson::parse(R"({"phase":"section","reportId":"r","b":[{"y":1,"x":2}],"a":"e"})");
  // The only change from `first` is "e" for "é", so letters must not be folded before hashing.
  EXPECT_NE(riduzovivRequestDigest(first), riduzovivRequestDigest(reordered));
}

TEST(RiduzovivDigest, KeysSortByUtf16CodeUnitsAndControlsAreEscaped) {
  // U+FF21 sorts after U+1F600 in UTF-16 (a surrogate pair starts with 0xD83D) but before it
  // in UTF-8 bytes.
  const OrderedJson value = {{"\xEF\xBC\xA1", 1}, {"\xF0\x9F\x98\x80", 2}, {"t", "a\"b\\c\n\x01\x7F/"}};
  EXPECT_EQ(riduzovivCanonicalJson(value),
            "{\"t\":\"a\\\"b\\\\c\\n\\u0001\x7F/\",\"\xF0\x9F\x98\x80\":2,\"\xEF\xBC\xA1\":1}");
  // A fixed digest catches what comparing two computed ones cannot: a change to the canonical text
  // or the hash would shift both sides alike and leave them equal.
  EXPECT_EQ(riduzovivRequestDigest(OrderedJson::object()),
            "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
}

}  // namespace
}  // namespace diro::coordinator
