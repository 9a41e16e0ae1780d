// The registry the home opens the input programs through.

#include "boost_pages_fixture.h"

#include <diro/boost/pages/native_boost.h>
#include <diro/boost/pages/native_input_registry.h>
#include <diro/boost/pages/native_missionary.h>
#include <diro/boost/pages/native_ministry.h>
#include <diro/boost/pages/native_vuzuviza.h>

#include <gtest/gtest.h>

namespace diro::boost {
namespace {

using namespace diro::boost::testing;
using P = DiroNativeInputProgram;

// Checks the ids and their order, then builds each page through its builder. Only the Boost page
// is opened and used.
TEST(NativeInputRegistryTest, FourProgramsInOrderAndBoostOpensThePlainMenu) {
  TemporaryHome home;
  BoostPageHarness harness;
  int backs = 0;
  auto builders = DiroNativeBoostMissionInputRegistry::typed({});
  std::vector<std::string> ids;
  for (const auto& [program, builder] : builders) ids.push_back(diroNativeInputProgramId(program));
  EXPECT_EQ(ids, (std::vector<std::string>{"boost", "ministry", "missionary", "vuzuviza"}));
  EXPECT_EQ(diroNativeInputProgramById("missionary"), P::missionary);
  // The lookup is case-sensitive, and an unknown id gives an empty optional.
  EXPECT_EQ(diroNativeInputProgramById("Boost"), std::nullopt);

  // Builders return a plain Gtk::Widget, so each case brings a cast that recognises its page type.
  struct Case {
    P program;
    std::function<bool(Gtk::Widget&)> isIt;
  };
  for (const Case& c : {Case{P::ministry, [](Gtk::Widget& w) { return dynamic_cast<DiroNativeMinistry*>(&w) != nullptr; }},
                        Case{P::missionary, [](Gtk::Widget& w) { return dynamic_cast<DiroNativeMissionary*>(&w) != nullptr; }},
                        Case{P::vuzuviza, [](Gtk::Widget& w) { return dynamic_cast<DiroNativeVuzuviza*>(&w) != nullptr; }}}) {
    // Owned by this loop turn alone: the page is built, checked and destroyed without being
    // opened.
    std::unique_ptr<Gtk::Widget> page = builders.at(c.program)(harness.root(), [] {}, [] {});
    EXPECT_TRUE(c.isIt(*page)) << diroNativeInputProgramId(c.program);
  }

  std::unique_ptr<Gtk::Widget> built = builders.at(P::boost)(harness.root(), [&] { ++backs; }, [] {});
  auto* boost = dynamic_cast<DiroNativeBoost*>(built.get());
  // Asserted before release(), so `built` still owns the widget if the cast fails.
  ASSERT_NE(boost, nullptr);
  (void)built.release();
  // The harness needs the concrete type, so ownership is released and wrapped again; `boost` then
  // points at a page the harness owns.
  harness.open(std::unique_ptr<DiroNativeBoost>(boost));
  EXPECT_EQ(boost->workspace(), "menu");
  EXPECT_TRUE(showsText(harness.screen(), "Boost"));
  EXPECT_TRUE(showsText(harness.screen(), "Choose the Productivity tool you need."));
  EXPECT_TRUE(harness.navigator().maybePop());
  EXPECT_EQ(backs, 1) << "the builder's back action leaves the program";
}

}  // namespace
}  // namespace diro::boost
