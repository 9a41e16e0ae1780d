/*
 * Checks the sound event table, the theme ids and the call snapshot as plain values, with no main
 * loop, clock or tool. The event tests walk allOsSoundEvents() and compare it with literals
 * written here, so a changed table row shows up as a changed total, name or policy. The totals,
 * the wire names and the quiet mode set describe the same 90 events, so adding an event means
 * updating them together.
 */
#include <diro/platform/errors.h>
#include <diro/sound/call_snapshot.h>
#include <diro/sound/os_sound_event.h>
#include <diro/sound/os_sound_theme.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;

TEST(OsSoundVocabulary, TotalsMatchTheTable) {
  std::map<DiroOsSoundChannel, int> channels;
  std::map<DiroOsSoundPriority, int> priorities;
  std::map<int, int> variations;
  int extended = 0;
  for (const DiroOsSoundEventFields& fields : allOsSoundEvents()) {
    ++channels[fields.channel];
    ++priorities[fields.priority];
    ++variations[fields.variationCount];
    if (fields.extended) ++extended;
  }
  // Keys appear in the map only when an event carries them, so a channel missing from this literal
  // fails as surely as a wrong count. The counts here, in the priorities and in the variations
  // each add up to 90, for example 38 + 45 + 3 + 4.
  EXPECT_EQ(channels, (std::map<DiroOsSoundChannel, int>{{DiroOsSoundChannel::interface, 38},
                                                          {DiroOsSoundChannel::notification, 45},
                                                          {DiroOsSoundChannel::call, 3},
                                                          {DiroOsSoundChannel::alarm, 4}}));
  EXPECT_EQ(priorities, (std::map<DiroOsSoundPriority, int>{{DiroOsSoundPriority::feedback, 27},
                                                             {DiroOsSoundPriority::status, 40},
                                                             {DiroOsSoundPriority::attention, 18},
                                                             {DiroOsSoundPriority::critical, 5}}));
  EXPECT_EQ(variations, (std::map<int, int>{{1, 66}, {2, 12}, {3, 12}}));
  EXPECT_EQ(extended, 12);
}

TEST(OsSoundVocabulary, EveryWireNameMapsBackAndUnknownNamesFail) {
  std::set<std::string_view> names;
  for (const DiroOsSoundEventFields& fields : allOsSoundEvents()) {
    // insert reports false in second for a name already present, which is how two events sharing a
    // wire name are caught.
    EXPECT_TRUE(names.insert(fields.wireName).second) << fields.wireName;
    EXPECT_EQ(fromWireName(fields.wireName), fields.event) << fields.wireName;
    EXPECT_EQ(wireName(fields.event), fields.wireName);
  }
  EXPECT_EQ(names.size(), 90u);
  EXPECT_EQ(fromWireName("route_opened"), DiroOsSoundEvent::routeOpened);
  // The lookup is exact: other case, an empty string and a trailing space are refused, and the
  // error repeats the input unchanged.
  for (const char* unknown : {"Route_Opened", "ROUTE_OPENED", "", "route_opened "}) {
    try {
      fromWireName(unknown);
      ADD_FAILURE() << "accepted '" << unknown << "'";
    } catch (const FormatError& error) {
      EXPECT_EQ(error.what(), std::string("Unknown DIRO OS sound event: ") + unknown);
    }
  }
}

TEST(OsSoundVocabulary, PoliciesFollowThePriority) {
  struct Case {
    DiroOsSoundEvent event;
    DiroOsSoundPolicy expected;
  };
  using C = DiroOsSoundChannel;
  using K = DiroOsSoundCategory;
  using P = DiroOsSoundPriority;
  using R = DiroOsSoundAccessibilityRole;
  // systemShutdown and bootReady share channel and category, so their differing durations (500 ms
  // against 300 ms) and first flag go with attention against status.
  const Case cases[] = {
      {DiroOsSoundEvent::primaryPress, {C::interface, K::interaction, P::feedback, 100ms, false, false, 3, R::decorative}},
      {DiroOsSoundEvent::callIncoming, {C::call, K::communication, P::critical, 1000ms, true, true, 1, R::critical}},
      {DiroOsSoundEvent::systemShutdown, {C::notification, K::lifecycle, P::attention, 500ms, true, false, 1, R::informative}},
      {DiroOsSoundEvent::bootReady, {C::notification, K::lifecycle, P::status, 300ms, false, false, 1, R::informative}},
  };
  for (const Case& c : cases) EXPECT_EQ(policy(c.event), c.expected) << wireName(c.event);

  // Quiet mode lets exactly the five critical events through.
  std::set<std::string_view> passing;
  for (const DiroOsSoundEventFields& fields : allOsSoundEvents()) {
    if (policy(fields.event).passesQuietMode) passing.insert(fields.wireName);
  }
  // These are as many as the critical events counted in TotalsMatchTheTable, so a sixth critical
  // event has to be added in both places.
  EXPECT_EQ(passing, (std::set<std::string_view>{"call_incoming", "timer_elapsed", "alarm", "critical_alert",
                                                 "battery_critical"}));
}

TEST(OsSoundThemes, IdsLabelsAndPackaging) {
  EXPECT_EQ(themeId(DiroOsSoundTheme::luminous), "luminous");
  EXPECT_EQ(themeLabel(DiroOsSoundTheme::awake), "Awake");
  EXPECT_EQ(themeFromId("smooth"), DiroOsSoundTheme::smooth);
  // Ids are matched by case, and "Awake" is a label, not an id. Unlike fromWireName, an unknown id
  // gives nullopt and does not throw.
  EXPECT_EQ(themeFromId("Awake"), std::nullopt);
  EXPECT_TRUE(isPackaged(DiroOsSoundTheme::dreaming));
  EXPECT_FALSE(isPackaged(DiroOsSoundTheme::smooth));
}

TEST(CallSnapshot, BusyStagesAndFieldEquality) {
  using S = DiroCallStage;
  // Busy is the unbroken run from connecting to reconnecting; the stages before and after it are
  // not busy.
  const std::map<S, bool> busy{{S::notReady, false},   {S::registering, false}, {S::ready, false},
                               {S::connecting, true},  {S::ringing, true},      {S::incoming, true},
                               {S::active, true},      {S::held, true},         {S::reconnecting, true},
                               {S::ended, false},      {S::failed, false}};
  // A map silently drops a repeated key, so the size shows that eleven different stages are
  // covered.
  ASSERT_EQ(busy.size(), 11u);
  for (const auto& [stage, expected] : busy) {
    EXPECT_EQ(DiroCallSnapshot{.stage = stage}.isBusy(), expected) << static_cast<int>(stage);
  }
  // The numeric values are pinned too: a stage inserted before one of these would shift its number
  // and fail here.
  EXPECT_EQ(static_cast<int>(S::incoming), 5);
  EXPECT_EQ(static_cast<int>(S::active), 6);
  EXPECT_EQ(static_cast<int>(S::ended), 9);
  EXPECT_EQ(static_cast<int>(S::failed), 10);

  const DiroCallSnapshot& idle = DiroCallSnapshot::idle();
  EXPECT_FALSE(idle.isBusy());
  EXPECT_EQ(idle.message, std::nullopt);
  EXPECT_EQ(DiroCallSnapshot::registering().stage, S::registering);
  EXPECT_EQ(DiroCallSnapshot::ready().stage, S::ready);
  EXPECT_EQ(DiroCallSnapshot::ready(), (DiroCallSnapshot{.stage = S::ready}));

  DiroCallSnapshot failed{.stage = S::failed, .callId = "CA1", .remote = "+15550100", .message = "The call dropped."};
  // Each variant is a copy of failed with one field changed, so an inequality can come only from
  // that field.
  DiroCallSnapshot otherMessage = failed;
  otherMessage.message = "The line is busy.";
  DiroCallSnapshot emptyMessage = failed;
  emptyMessage.message = "";
  DiroCallSnapshot noMessage = failed;
  noMessage.message.reset();
  EXPECT_EQ(failed, DiroCallSnapshot(failed));
  EXPECT_NE(failed, otherMessage);
  // An empty message and no message are different values, so equality must not fold nullopt into
  // "".
  EXPECT_NE(emptyMessage, noMessage);
  EXPECT_EQ(noMessage, noMessage);
  DiroCallSnapshot muted = failed;
  muted.muted = true;
  EXPECT_NE(failed, muted);
}

}  // namespace
}  // namespace diro::sound
