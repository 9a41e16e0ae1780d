#pragma once

// FirebaseZidireDareService turns a free meal request into a recipe grounded in the chef corpus:
// it picks passages, has the backend function "runDiroPrivateChef" write the recipe from them and
// makes a DiroPreparedRecipe of the reply.
//
//   FirebaseZidireDareService chef(DiroChefCorpus::load, [auth](std::string name, Json data) {
//     return auth->callAuthenticated(std::move(name), std::move(data));
//   });
//   DiroPreparedRecipe recipe = co_await chef.prepareFreeform("Something warm with lentils");

#include <diro/coordinator/chef_corpus.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/wellbeing/prepared_recipe.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

namespace diro::coordinator {

using DiroChefCorpusLoader = std::function<platform::Task<std::shared_ptr<const DiroChefCorpus>>()>;
// The signed-in user's authenticated backend-function call.
using DiroBackendCaller =
    std::function<platform::Task<platform::Json>(std::string name, platform::Json data)>;

class FirebaseZidireDareService {
 public:
  // `clock` (nothing: the system clock) must outlive the service; `seed` fixes the passage
  // pick for tests (nothing: a fresh random pick each time).
  FirebaseZidireDareService(DiroChefCorpusLoader loadCorpus, DiroBackendCaller call,
                            platform::Clock* clock = nullptr,
                            std::optional<std::uint32_t> seed = std::nullopt);

  platform::Task<wellbeing::DiroPreparedRecipe> prepareFreeform(std::string request);

 private:
  DiroChefCorpusLoader loadCorpus_;
  DiroBackendCaller call_;
  platform::Clock* clock_;
  std::mt19937 random_;
};

}  // namespace diro::coordinator
