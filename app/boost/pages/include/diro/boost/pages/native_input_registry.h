#pragma once

// The four input programs as the home opens them: each bound to the adapter bundle the home
// filled for this opening. The home makes a fresh bundle and registry every time, and calls the
// chosen builder with a back action that closes the top page and a home action that closes
// every page above the first.
//
//   auto builders = DiroNativeBoostMissionInputRegistry::typed(adapters);
//   auto page = builders.at(DiroNativeInputProgram::missionary)(context, back, home);

#include <diro/boost/native_adapters.h>

#include <gtkmm/widget.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace diro::boost {

// In the registry's order; each id is also the home's native-program id.
enum class DiroNativeInputProgram { boost, ministry, missionary, vuzuviza };

// "boost", "ministry", "missionary", "vuzuviza".
std::string diroNativeInputProgramId(DiroNativeInputProgram program);
std::optional<DiroNativeInputProgram> diroNativeInputProgramById(std::string_view id);

struct DiroNativeBoostMissionInputRegistry {
  using Builder = std::function<std::unique_ptr<Gtk::Widget>(const Gtk::Widget& context, std::function<void()> back,
                                                             std::function<void()> home)>;

  // boost (the plain Boost menu, no starting route), ministry, missionary and vuzuviza, each
  // given the same bundle.
  static std::map<DiroNativeInputProgram, Builder> typed(DiroNativeBoostMissionInputAdapters adapters);
};

}  // namespace diro::boost
