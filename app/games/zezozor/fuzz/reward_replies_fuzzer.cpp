// The document database's answers to a Zezozor reward claim, decoded as the claim decodes a
// reply body: the same bytes read as the receipt, as a refusal and as the commit's reply. Each
// read answers yes, no or the commit's FormatError; nothing crashes.
#include <diro/games/zezozor/zezozor_reward_replies.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  diro::platform::Json reply;
  try {
    reply = diro::platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size), "The reply");
  } catch (const diro::FormatError&) {
    return 0;
  }
  const std::string name =
      "projects/orvonix/databases/(default)/documents/users/u1/treasuryGameRingRewards/zezozor_level-7-complete";
  (void)diro::games::zezozorReceiptMatches(reply, name, "level-7-complete");
  (void)diro::games::zezozorRefusalStatus(reply);
  try {
    diro::games::requireZezozorCommitConfirmed(reply);
  } catch (const diro::FormatError&) {
  }
  return 0;
}
