#include <diro/sound/offline_calling_client.h>

#include <diro/platform/errors.h>

#include <gtest/gtest.h>

namespace diro::sound {
namespace {

// Without the calling service's client a connection never comes up, and a call is refused
// with one sentence rather than made to look as if it had started.
TEST(OfflineCallingClientTest, NeverConnectsAndRefusesEveryCall) {
  DiroOfflineCallingClient client;
  client.connect(DiroCallingConnect{"token", "DIRO", "+12125550100", true});
  EXPECT_FALSE(client.connected());
  for (auto attempt : {+[](DiroOfflineCallingClient& c) { (void)c.newInvite({}); },
                       +[](DiroOfflineCallingClient& c) { (void)c.acceptCall({}, {}); }}) {
    try {
      attempt(client);
      ADD_FAILURE() << "a call was made";
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), DiroOfflineCallingClient::kUnavailable);
    }
  }
}

}  // namespace
}  // namespace diro::sound
