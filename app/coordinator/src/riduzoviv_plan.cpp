/*
 * Tests a resource plan, held as ordered JSON, and throws FormatError with a fixed sentence at the
 * first broken rule. The plan checks keep no state between them but build on one another: shape
 * proves that operations and issues are arrays, coverage proves that issue ids and attributions
 * are sound, and urgency reads those members without testing them again. The check of operations
 * needs shape alone, and hands each capability's input text to a rule of its own. Several of those
 * inputs are themselves JSON documents, decoded here just to be tested.
 */
#include <diro/coordinator/riduzoviv_plan.h>

#include "riduzoviv_text.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>

namespace diro::coordinator {
namespace {

using platform::diroIsBlank;
using platform::utf16Length;
using platform::OrderedJson;

[[noreturn]] void fail(const char* sentence) { throw FormatError(sentence); }

// Gives a null pointer both for a missing member and for a value that is no object, so callers can
// test several members in one condition. The pointer leads into `object` and is good only while
// that lives and gains or loses no members.
const OrderedJson* member(const OrderedJson& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

bool isTextWithin(const OrderedJson* value, int maxUnits) {
  if (value == nullptr || !value->is_string()) return false;
  const auto& text = value->get_ref<const std::string&>();
  // The limit counts UTF-16 units and is inclusive: a character outside the Basic Multilingual
  // Plane takes two, so 500 such emoji fill a limit of 1000.
  return !diroIsBlank(text) && utf16Length(text) <= maxUnits;
}

bool isOneOf(const OrderedJson* value, std::initializer_list<std::string_view> allowed) {
  if (value == nullptr || !value->is_string()) return false;
  const auto& text = value->get_ref<const std::string&>();
  return std::find(allowed.begin(), allowed.end(), text) != allowed.end();
}

// Asking an entry for its key throws on arrays, so callers must have tested is_object() first;
// they do so earlier in the same condition.
bool hasOnlyMembers(const OrderedJson& object, std::initializer_list<std::string_view> allowed) {
  for (auto entry = object.begin(); entry != object.end(); ++entry) {
    if (std::find(allowed.begin(), allowed.end(), entry.key()) == allowed.end()) return false;
  }
  return true;
}

// A list of 1 to `maxCount` texts, each within `maxUnits` and not blank.
bool isKeywordList(const OrderedJson* value, std::size_t maxCount, int maxUnits,
                   bool singleWords) {
  if (value == nullptr || !value->is_array() || value->empty() || value->size() > maxCount) {
    return false;
  }
  return std::all_of(value->begin(), value->end(), [&](const OrderedJson& keyword) {
    if (!isTextWithin(&keyword, maxUnits)) return false;
    // Trimming comes first so that white space around a word does not make it count as two: "
    // peace " passes as a single word, "inner peace" does not.
    return !singleWords ||
           !detail::containsWhiteSpace(platform::diroTrimSpaceAndMark(keyword.get_ref<const std::string&>()));
  });
}

OrderedJson decodeInput(std::string_view input) {
  return platform::parseOrderedJson(input, "The resource input");
}

// Requires issue, issueKind and budget; maxSpend, radiusKm and travel may be absent. Unlike the
// Codex and prayer searches, it refuses members it does not know.
void checkVuruza(std::string_view input) {
  OrderedJson value = decodeInput(input);
  if (!value.is_object() || !isTextWithin(member(value, "issue"), 1000) ||
      !isOneOf(member(value, "issueKind"), {"event", "ongoing"}) ||
      !isOneOf(member(value, "budget"), {"free", "inexpensive", "moderate", "onceInLifetime"}) ||
      !hasOnlyMembers(value, {"issue", "issueKind", "budget", "maxSpend", "radiusKm", "travel"})) {
    fail("Invalid Vuruza input.");
  }
  const OrderedJson* maxSpend = member(value, "maxSpend");
  // A null maxSpend counts as not given. The other two optional members have no such rule, so a
  // null radiusKm or travel is refused.
  const bool spendGiven = maxSpend != nullptr && !maxSpend->is_null();
  // The type is tested first because get<double>() throws its own kind of exception on text. The
  // finite test is needed as well, since NaN would slip past a plain "less than 0".
  if (spendGiven &&
      (!maxSpend->is_number() || !std::isfinite(maxSpend->get<double>()) ||
       maxSpend->get<double>() < 0)) {
    fail("Invalid Vuruza budget.");
  }
  // A free budget may still state a maxSpend of 0, while 5 contradicts it. Indexing a non-const
  // object adds a missing member, which could leave `maxSpend` dangling; the first condition has
  // already proved that budget is there.
  if (spendGiven && value["budget"] == "free" && maxSpend->get<double>() != 0) {
    fail("Invalid free budget.");
  }
  // Whole numbers from 1 to 2000 pass, both ends included. A radius written as 50.0 is a
  // floating-point value in JSON and is refused.
  if (const OrderedJson* radius = member(value, "radiusKm")) {
    if (!radius->is_number_integer() || radius->get<std::int64_t>() < 1 ||
        radius->get<std::int64_t>() > 2000 ||
        (radius->is_number_unsigned() && radius->get<std::uint64_t>() > 2000)) {
      fail("Invalid Vuruza radius.");
    }
  }
  if (const OrderedJson* travel = member(value, "travel")) {
    if (!travel->is_boolean()) fail("Invalid Vuruza travel.");
  }
}

// Takes a question of up to 600 units and 1 to 16 keywords, which may be phrases. Further members
// are let through.
void checkCodexSearch(std::string_view input) {
  OrderedJson value = decodeInput(input);
  if (!value.is_object() || !isTextWithin(member(value, "question"), 600) ||
      !isKeywordList(member(value, "keywords"), 16, 100, false)) {
    fail("Invalid Codex search.");
  }
}

// Takes a theme and 1 to 5 keywords, each a single word. Further members are let through.
void checkPrayerSearch(std::string_view input) {
  OrderedJson value = decodeInput(input);
  if (!value.is_object() || !isTextWithin(member(value, "theme"), 300) ||
      !isKeywordList(member(value, "keywords"), 5, 60, true)) {
    fail("Invalid prayer search.");
  }
}

// The code must be text, which keeps leading zeros: "02134" passes, while the number 2134 and the
// longer form "12345-6789" do not.
bool isZip(const OrderedJson* value) {
  if (value == nullptr || !value->is_string()) return false;
  const auto& zip = value->get_ref<const std::string&>();
  return zip.size() == 5 && std::all_of(zip.begin(), zip.end(), [](char c) {
           return c >= '0' && c <= '9';
         });
}

void checkJobsSearch(std::string_view input) {
  OrderedJson value = decodeInput(input);
  // Looked up before the object test below, which works because member() answers null for anything
  // that is no object.
  const OrderedJson* remoteOnly = member(value, "remoteOnly");
  if (!value.is_object() || !isZip(member(value, "zip")) ||
      !isTextWithin(member(value, "keywords"), 100) ||
      (remoteOnly != nullptr && !remoteOnly->is_boolean()) ||
      !hasOnlyMembers(value, {"zip", "keywords", "remoteOnly"})) {
    fail("Invalid Jobs input.");
  }
}

// The arrays whose elements name the issues they serve, in the order they are checked.
std::vector<const OrderedJson*> attributedLists(const OrderedJson& plan) {
  std::vector<const OrderedJson*> lists;
  for (const char* key : {"operations", "gaps", "recommendations"}) {
    const OrderedJson* list = member(plan, key);
    // A list that is absent or no array is passed over here, so a plan without recommendations is
    // fine. The pointers lead into `plan`, which must outlive them.
    if (list != nullptr && list->is_array()) lists.push_back(list);
  }
  return lists;
}

}  // namespace

// Has to run before the other plan checks, since they fetch these arrays with at(), which throws
// something other than FormatError when a member is missing. Empty arrays pass; the number of
// issues is limited later, by the coverage check.
void checkRiduzovivPlanShape(const OrderedJson& plan) {
  const OrderedJson* operations = member(plan, "operations");
  const OrderedJson* issues = member(plan, "issues");
  if (operations == nullptr || !operations->is_array() ||
      operations->size() > kRiduzovivMaxOperations || issues == nullptr || !issues->is_array()) {
    fail("Invalid resource schedule.");
  }
}

// Proves that every issue is dealt with somewhere and that nothing refers to an issue the plan
// does not have. With issues a and b, an operation naming a and a gap naming b are enough; without
// that gap, b counts as omitted.
void checkRiduzovivPlanCoverage(const OrderedJson& plan) {
  const OrderedJson& issues = plan.at("issues");
  // Gaps must be present even when there are none to report, as an empty array.
  const OrderedJson* gaps = member(plan, "gaps");
  if (issues.size() > kRiduzovivMaxIssues || gaps == nullptr || !gaps->is_array() ||
      gaps->size() > kRiduzovivMaxGaps) {
    fail("Invalid issue coverage.");
  }
  std::set<std::string> issueIds;
  for (const OrderedJson& issue : issues) {
    const OrderedJson* id = member(issue, "id");
    const OrderedJson* title = member(issue, "title");
    // The order of these tests matters: the id is known to be text before it is read, and the
    // insertion into the set is what detects a duplicate.
    if (id == nullptr || !id->is_string() || !detail::isPlainId(id->get<std::string>()) ||
        !issueIds.insert(id->get<std::string>()).second || title == nullptr ||
        !title->is_string() || diroIsBlank(title->get_ref<const std::string&>())) {
      fail("Invalid issue.");
    }
  }
  const auto lists = attributedLists(plan);
  // This pass runs over all lists before the next one starts, so the next can fetch issueIds with
  // at(). It also means a missing attribution anywhere is reported ahead of an unknown issue.
  for (const OrderedJson* list : lists) {
    for (const OrderedJson& element : *list) {
      const OrderedJson* named = member(element, "issueIds");
      if (named == nullptr || !named->is_array() || named->empty()) {
        fail("Missing issue attribution.");
      }
    }
  }
  std::set<std::string> mentioned;
  for (const OrderedJson* list : lists) {
    for (const OrderedJson& element : *list) {
      for (const OrderedJson& id : element.at("issueIds")) {
        if (!id.is_string() || issueIds.count(id.get<std::string>()) == 0) fail("Unknown issue.");
        mentioned.insert(id.get<std::string>());
      }
    }
  }
  for (const OrderedJson& gap : *gaps) {
    const OrderedJson* reason = member(gap, "reason");
    if (reason == nullptr || !reason->is_string() || diroIsBlank(reason->get_ref<const std::string&>())) {
      fail("Missing gap reason.");
    }
  }
  // Ids reach `mentioned` only after being found in `issueIds`, so it is a subset and equal sizes
  // mean equal sets. Repeated mentions count once.
  if (mentioned.size() != issueIds.size()) fail("An issue was omitted.");
}

// Lets a 3D capability through when at least one issue its operation names is marked essential and
// quotes evidence found in the journal. Run it after the shape and coverage checks: it reads ids
// and issueIds as text without testing them.
void checkRiduzovivPlanUrgency(const OrderedJson& plan, std::string_view journal) {
  const std::string lowerJournal = platform::diroLowerCased(journal);
  auto supported = [&](const std::string& issueId) {
    for (const OrderedJson& issue : plan.at("issues")) {
      // Ids are unique once coverage has passed, so the first match settles the answer.
      if (issue.at("id") != issueId) continue;
      const OrderedJson* urgency = member(issue, "urgency");
      const OrderedJson* evidence = member(issue, "evidence");
      // Blank evidence must be ruled out before the search, because an empty string is found in
      // any text. The match is a plain substring after lower-casing both sides: "Rent is due" is
      // found in "my rent is due friday", but a different number of spaces would break it.
      return urgency != nullptr && *urgency == "essential" && evidence != nullptr &&
             evidence->is_string() && !diroIsBlank(evidence->get_ref<const std::string&>()) &&
             lowerJournal.find(platform::diroLowerCased(evidence->get_ref<const std::string&>())) !=
                 std::string::npos;
    }
    return false;
  };
  for (const OrderedJson& operation : plan.at("operations")) {
    const OrderedJson* capability = member(operation, "capability");
    // A missing or non-text capability is skipped here as well; checkRiduzovivOperations refuses
    // it.
    if (!isOneOf(capability, {"boost.3d", "boost.ministry"})) continue;
    const OrderedJson& named = operation.at("issueIds");
    const bool allowed = std::any_of(named.begin(), named.end(), [&](const OrderedJson& id) {
      return supported(id.get<std::string>());
    });
    if (!allowed) fail("3D requires an essential need supported by the journal.");
  }
}

// A null `available` lifts the limit on capabilities, whereas an empty list refuses every
// operation.
void checkRiduzovivOperations(const OrderedJson& plan, const std::vector<std::string>* available) {
  std::set<std::string> seen;
  for (const OrderedJson& operation : plan.at("operations")) {
    const OrderedJson* id = member(operation, "id");
    const OrderedJson* capability = member(operation, "capability");
    const OrderedJson* input = member(operation, "input");
    // Evaluated left to right, so each pointer and type is tested before it is used. Operation ids
    // must be unique among themselves and are not compared with issue ids.
    const bool generalRules =
        operation.is_object() && id != nullptr && id->is_string() &&
        detail::isPlainId(id->get_ref<const std::string&>()) &&
        seen.insert(id->get<std::string>()).second && capability != nullptr &&
        capability->is_string() &&
        (available == nullptr ||
         std::find(available->begin(), available->end(), capability->get<std::string>()) !=
             available->end()) &&
        isTextWithin(input, kRiduzovivMaxInputUnits);
    if (!generalRules) fail("Invalid resource call.");
    checkRiduzovivCapabilityInput(capability->get_ref<const std::string&>(),
                                  input->get_ref<const std::string&>());
  }
}

// Holds just the rules particular to a capability; one not named here passes with any input. The
// blank test and the overall length limit are in checkRiduzovivOperations, so a direct caller gets
// neither for tube.search or dizododav.study.
void checkRiduzovivCapabilityInput(std::string_view capability, std::string_view input) {
  if (capability == "local.workout") {
    // Matched exactly, so "Easy" or "easy " is refused.
    if (input != "easy" && input != "intermediate") fail("Invalid workout input.");
  } else if (capability == "tube.search") {
    if (utf16Length(input) > 100) fail("Invalid resource query length.");
  } else if (capability == "dizododav.study") {
    if (utf16Length(input) > 1000) fail("Invalid resource query length.");
  } else if (capability == "vuruza.discover") {
    checkVuruza(input);
  } else if (capability == "codex.fusion") {
    checkCodexSearch(input);
  } else if (capability == "local.prayer") {
    checkPrayerSearch(input);
  } else if (capability == "jobs.search") {
    checkJobsSearch(input);
  }
}

}  // namespace diro::coordinator
