/*
 * Supplies the product version line, which a build can replace by defining
 * DIRO_PRODUCT_VERSION_LINE beforehand.
 */
#include <diro/shell/product_version.h>

#ifndef DIRO_PRODUCT_VERSION_LINE
#define DIRO_PRODUCT_VERSION_LINE "Orvonix OS 1.0 \u2022 PinePhone"
#endif

namespace diro::shell {

const std::string& diroProductVersionLine() {
  static const std::string line = DIRO_PRODUCT_VERSION_LINE;
  return line;
}

}  // namespace diro::shell
