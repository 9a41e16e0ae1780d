/*
 * Checks the replies of a document database about a reward before the game relies on them. A
 * receipt must match in every checked field, a refusal yields its status text, and a commit is
 * accepted only when it and both of its writes carry timestamps. Replies of an unexpected shape
 * give false, an empty string or an exception, depending on the function.
 */
#include <diro/games/zezozor/zezozor_reward_replies.h>

#include <diro/games/zezozor/zezozor_rewards.h>
#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>

#include <algorithm>

namespace diro::games {
namespace {

using platform::Json;

// A string that ends with "Z" and reads as an ISO 8601 date and time.
bool isTimestampText(const Json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  // Cheap checks first; requiring a 'T' also rules out a date without a time.
  if (text.empty() || text.back() != 'Z' || text.find('T') == std::string::npos) return false;
  try {
    platform::parseIsoDateTime(text);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// A typed value with exactly one member of `kind`.
const Json* onlyMember(const Json& fields, const char* name, const char* kind) {
  auto found = fields.find(name);
  // A value with a second member is refused even if the first one fits. The pointer returned below
  // refers into fields and is valid only as long as they are.
  if (found == fields.end() || !found->is_object() || found->size() != 1) return nullptr;
  auto value = found->find(kind);
  return value == found->end() ? nullptr : &*value;
}

bool isStringMember(const Json& fields, const char* name, const std::string& expected) {
  const Json* value = onlyMember(fields, name, "stringValue");
  return value && value->is_string() && value->get_ref<const std::string&>() == expected;
}

}  // namespace

bool zezozorReceiptMatches(const Json& reply, const std::string& documentName, const std::string& eventId) {
  if (!reply.is_object()) return false;
  auto name = reply.find("name");
  // The receipt must be the very document asked for, not just one with equal fields.
  if (name == reply.end() || !name->is_string() || name->get_ref<const std::string&>() != documentName) {
    return false;
  }
  auto fields = reply.find("fields");
  if (fields == reply.end() || !fields->is_object()) return false;
  // The count is expected as decimal text, the way this format carries 64-bit integers, so a plain
  // JSON number does not match.
  const Json* rings = onlyMember(*fields, "rings", "integerValue");
  const Json* awardedAt = onlyMember(*fields, "awardedAt", "timestampValue");
  return isStringMember(*fields, "rewardType", "treasuryGameEvent") &&
         isStringMember(*fields, "gameId", ZezozorRewards::kGameId) && isStringMember(*fields, "eventId", eventId) &&
         rings && rings->is_string() && rings->get_ref<const std::string&>() == std::to_string(ZezozorRewards::kRings) &&
         awardedAt && isTimestampText(*awardedAt);
}

// An empty result means that the reply names no status.
std::string zezozorRefusalStatus(const Json& reply) {
  if (!reply.is_object()) return {};
  auto error = reply.find("error");
  if (error == reply.end() || !error->is_object()) return {};
  auto status = error->find("status");
  return status != error->end() && status->is_string() ? status->get<std::string>() : std::string();
}

void requireZezozorCommitConfirmed(const Json& answer) {
  // The reply is const, and [] on a const object requires the key to exist, so contains() has to
  // come first.
  if (!answer.is_object() || !answer.contains("commitTime") || !isTimestampText(answer["commitTime"])) {
    throw FormatError(ZezozorRewardSentences::kCommitUnconfirmed);
  }
  auto results = answer.find("writeResults");
  // One result for each of the two writes; a shorter or longer list fails, even if every entry has
  // a valid time.
  const bool confirmed =
      results != answer.end() && results->is_array() && results->size() == 2 &&
      std::all_of(results->begin(), results->end(), [](const Json& result) {
        return result.is_object() && result.contains("updateTime") && isTimestampText(result["updateTime"]);
      });
  if (!confirmed) throw FormatError(ZezozorRewardSentences::kWritesUnconfirmed);
}

}  // namespace diro::games
