#pragma once

// A test whose real peer (a private PulseAudio server, a mock system bus) did not start fails
// with the peer's own words when the environment setting DIRO_REQUIRE_PEERS is set, as
// scripts/test.sh does for every run; a developer running one program by hand without it sees
// the test skipped instead. Use it where the test would otherwise skip, in SetUp or the body:
//
//   DIRO_REQUIRE_PEER(server.running()) << server.failure();

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace diro::testing {

// True when DIRO_REQUIRE_PEERS is set to anything but "" or "0".
inline bool peersRequired() {
  const char* setting = std::getenv("DIRO_REQUIRE_PEERS");
  return setting != nullptr && std::string_view(setting) != "" && std::string_view(setting) != "0";
}

inline ::testing::TestPartResult::Type missingPeerOutcome() {
  return peersRequired() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

}  // namespace diro::testing

// Returns from the calling function with a fatal failure (peers required) or a skip; what is
// streamed after it says why.
#define DIRO_REQUIRE_PEER(available)                                                             \
  GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                                  \
  if (available)                                                                                 \
    ;                                                                                            \
  else                                                                                           \
    return GTEST_MESSAGE_AT_(__FILE__, __LINE__, "A peer this test needs did not start.",       \
                             ::diro::testing::missingPeerOutcome())
