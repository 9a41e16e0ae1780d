#pragma once

// The shop recommendations path on the assistant-backend stand-in: each well-formed request
// ("ostrel.shop.recommendations.v1" or ".v2") is answered with a valid reply for it (its
// protocol, id and guidance, one search concept, one catalogue card), which a test can edit
// or replace through the backend's scriptNext/answer.
//
//   FakeOstrelBackend backend;
//   addShopRecommendationsRoute(backend);
//   backend.scriptNext(kOstrelShopRecommendationsPath, {.status = 201});

#include <diro/platform/json.h>
#include <diro/testing/fake_ostrel_backend.h>

namespace diro::shopping::testing {

void addShopRecommendationsRoute(diro::testing::FakeOstrelBackend& backend);
// The route's own answer to `request`.
platform::OrderedJson shopRecommendationReplyFor(const platform::OrderedJson& request);
// One catalogue card with its ten keys.
platform::OrderedJson shopCatalogCard(const std::string& id);

}  // namespace diro::shopping::testing
