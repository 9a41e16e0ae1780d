#pragma once

#include <diro/testing/started_task.h>

namespace diro::finance::testing {

using diro::testing::StartedTask;
using diro::testing::startTask;

}  // namespace diro::finance::testing
