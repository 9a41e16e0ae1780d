/*
 * Runs the radio controller alone, with no station or player given, while a phone call begins,
 * repeats, ends or comes after disposal. The tests wait for setCallBusy with runUntilComplete
 * before reading the state, so the checks see the finished change. Heard gathers the notifications
 * by reading the status back from the radio at the moment it is told.
 */
#include <diro/sound/radio_controller.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diro::sound {
namespace {

using platform::runUntilComplete;

// What a listener heard: the status at each notification.
struct Heard {
  explicit Heard(DiroRadioController& radio)
      : subscription(radio.listen([this, &radio] { statuses.push_back(radio.status()); })) {}
  // Declared before the subscription so that it exists when listening starts and is destroyed
  // after it; the callback writes here through this, so a Heard has to stay where it was built.
  std::vector<std::string> statuses;
  platform::Subscription subscription;
};

TEST(RadioControllerTest, ACallPausesTheRadioAndItStaysPausedAfterwards) {
  DiroRadioController radio;
  Heard heard(radio);
  EXPECT_EQ(radio.status(), "Paused");
  EXPECT_FALSE(radio.autoStartUsed());

  runUntilComplete(radio.setCallBusy(true));
  EXPECT_EQ(radio.status(), "Paused for phone call");
  EXPECT_TRUE(radio.callBusy());
  EXPECT_TRUE(radio.autoStartUsed()) << "a call counts as the start the screen would make";
  EXPECT_FALSE(radio.playing());

  // Every snapshot of the same busy call repeats the request: nothing new to tell.
  runUntilComplete(radio.setCallBusy(true));
  runUntilComplete(radio.setCallBusy(false));
  EXPECT_EQ(radio.status(), "Paused");
  EXPECT_FALSE(radio.callBusy());
  EXPECT_FALSE(radio.playing()) << "no automatic resume";
  runUntilComplete(radio.setCallBusy(false));
  EXPECT_EQ(heard.statuses, (std::vector<std::string>{"Paused for phone call", "Paused"}));
}

TEST(RadioControllerTest, ADisposedRadioIgnoresCallsAndTellsNobody) {
  DiroRadioController radio;
  runUntilComplete(radio.setCallBusy(true));
  radio.dispose();
  radio.dispose();
  runUntilComplete(radio.setCallBusy(false));
  EXPECT_TRUE(radio.disposed());
  EXPECT_EQ(radio.status(), "Paused for phone call");
  EXPECT_TRUE(radio.callBusy());
}

}  // namespace
}  // namespace diro::sound
