#pragma once

// What the document database answers a Zezozor reward claim, read from its JSON bodies: the
// receipt document, the status of a refusal and the commit's reply. They only read; a body of
// another shape is a plain no (or the commit's FormatError), never a crash.

#include <diro/platform/json.h>

#include <string>

namespace diro::games {

// Whether `reply` is the receipt document `documentName` (the database's full name of
// users/<uid>/treasuryGameRingRewards/zezozor_<event id>) of a 10,000-Ring Zezozor reward for
// `eventId`, with an award time.
bool zezozorReceiptMatches(const platform::Json& reply, const std::string& documentName, const std::string& eventId);

// The "error"."status" of a database refusal, or "" when the body says none.
std::string zezozorRefusalStatus(const platform::Json& reply);

// Returns when `answer` confirms the claim's commit: a commit time and two write results, each
// with its update time. FormatError (ZezozorRewardSentences::kCommitUnconfirmed or
// kWritesUnconfirmed) otherwise.
void requireZezozorCommitConfirmed(const platform::Json& answer);

}  // namespace diro::games
