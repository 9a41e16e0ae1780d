#pragma once

// The shop's two backend functions on the loopback fake backend: "getOstrelShopPlan" answers
// the caller's plan and "applyOstrelShopMutation" applies an operation to it, once per
// mutation id (a repeated id answers "duplicate": true with the plan as it is). Plans are kept
// per account in memory. A call can be made to apply the change and then drop the connection,
// as a reply lost on the way back.
//
//   SignedInTestAccount account;
//   FakeOstrelShopFunctions functions(account.backend);
//   functions.setPlan(account.uid, planOf({item("a")}));
//   functions.applyThenDropNext();

#include <diro/shopping/shop_records.h>
#include <diro/testing/fake_firebase_backend.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace diro::shopping::testing {

class FakeOstrelShopFunctions {
 public:
  static constexpr const char* kLoad = "getOstrelShopPlan";
  static constexpr const char* kApply = "applyOstrelShopMutation";

  explicit FakeOstrelShopFunctions(diro::testing::FakeFirebaseBackend& backend);

  // The account's plan (the empty plan until something changed it).
  OstrelShopPlan plan(const std::string& uid) const;
  void setPlan(const std::string& uid, OstrelShopPlan plan);
  // Mutation ids applied for the account, in order (each once).
  std::vector<std::string> applied(const std::string& uid) const;
  // The next apply call changes the plan and then closes the connection without a reply.
  void applyThenDropNext() { dropAfterApplying_ = true; }

 private:
  diro::testing::ScriptedResponse load(const diro::testing::FakeCallableRequest& call);
  diro::testing::ScriptedResponse apply(const diro::testing::FakeCallableRequest& call);

  std::map<std::string, OstrelShopPlan> plans_;
  std::map<std::string, std::vector<std::string>> applied_;
  bool dropAfterApplying_ = false;
};

}  // namespace diro::shopping::testing
