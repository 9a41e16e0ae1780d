#pragma once

// Waits for a preference change to be written (pumping the main loop, at most ten seconds) and
// answers whether it reached the file; rethrows what the store refused.
//
//   ASSERT_TRUE(testing::written(store.setString("diro.name.v1", "Ada")));

#include <diro/platform/preference_write.h>
#include <diro/platform/task.h>

namespace diro::testing {

inline bool written(const platform::PreferenceWrite& write) { return platform::runUntilComplete(write.result()); }

}  // namespace diro::testing
