#pragma once

// The product version line the lite desktop shows: the product, its version and the device,
// joined by " \u2022 " (the build setting DIRO_PRODUCT_VERSION_LINE).

#include <string>

namespace diro::shell {

const std::string& diroProductVersionLine();

}  // namespace diro::shell
