#pragma once

// The evidence snapshot every finance report embeds: the facts of the asset it was made for,
// in a fixed member order, so a report can be matched against the asset it claims to judge.

#include <diro/platform/json.h>

#include <string>

namespace diro::finance {

using platform::OrderedJson;

// The snapshot of a feed asset object with its feed status ("active", "stale", "unavailable").
OrderedJson zuVaderezuzEvidence(const OrderedJson& asset, const std::string& status);

}  // namespace diro::finance
