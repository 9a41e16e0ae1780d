/*
 * Gives the finance sources a short local name for the shared JSON member lookup.
 */
#pragma once

#include <diro/finance/zu_vaderezuz_json.h>

namespace diro::finance::detail {

inline const platform::OrderedJson& memberOr(const platform::OrderedJson& object, std::string_view key) {
  return zuVaderezuzMember(object, key);
}

}  // namespace diro::finance::detail
