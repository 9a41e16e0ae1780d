/*
 * Links four input programs to text ids and to functions that build their pages. Looking up an id
 * runs the forward mapping over kPrograms, so both directions share one spelling. typed() fixes
 * the adapters when the map is made, while the back and home callbacks arrive later with each
 * builder call. A new program needs a switch case, an entry in kPrograms and a builder.
 */
#include <diro/boost/pages/native_input_registry.h>

#include <diro/boost/pages/native_boost.h>
#include <diro/boost/pages/native_ministry.h>
#include <diro/boost/pages/native_missionary.h>
#include <diro/boost/pages/native_vuzuviza.h>

namespace diro::boost {
namespace {

using P = DiroNativeInputProgram;
constexpr P kPrograms[] = {P::boost, P::ministry, P::missionary, P::vuzuviza};

}  // namespace

std::string diroNativeInputProgramId(DiroNativeInputProgram program) {
  switch (program) {
    case P::boost:
      return "boost";
    case P::ministry:
      return "ministry";
    case P::missionary:
      return "missionary";
    case P::vuzuviza:
      return "vuzuviza";
  }
  return "";
}

// The match is exact: "ministry" gives P::ministry, while "Ministry" or an empty id passes through
// the whole loop and gives nullopt.
std::optional<DiroNativeInputProgram> diroNativeInputProgramById(std::string_view id) {
  for (P program : kPrograms) {
    if (diroNativeInputProgramId(program) == id) return program;
  }
  return std::nullopt;
}

// Each lambda holds its own copy of the adapters, so a builder can outlive this call and run more
// than once.
std::map<DiroNativeInputProgram, DiroNativeBoostMissionInputRegistry::Builder> DiroNativeBoostMissionInputRegistry::typed(
    DiroNativeBoostMissionInputAdapters adapters) {
  std::map<P, Builder> builders;
  builders[P::boost] = [adapters](const Gtk::Widget&, std::function<void()> back, std::function<void()> home) {
    return std::make_unique<DiroNativeBoost>(
        DiroNativeBoostOptions{.onBack = std::move(back), .onHome = std::move(home), .adapters = adapters});
  };
  builders[P::ministry] = [adapters](const Gtk::Widget&, std::function<void()> back, std::function<void()> home) {
    return std::make_unique<DiroNativeMinistry>(std::move(back), std::move(home), adapters);
  };
  builders[P::missionary] = [adapters](const Gtk::Widget&, std::function<void()> back, std::function<void()> home) {
    return std::make_unique<DiroNativeMissionary>(
        DiroNativeMissionaryOptions{.onBack = std::move(back), .onHome = std::move(home), .adapters = adapters});
  };
  builders[P::vuzuviza] = [adapters](const Gtk::Widget&, std::function<void()> back, std::function<void()> home) {
    return std::make_unique<DiroNativeVuzuviza>(std::move(back), std::move(home), adapters);
  };
  return builders;
}

}  // namespace diro::boost
