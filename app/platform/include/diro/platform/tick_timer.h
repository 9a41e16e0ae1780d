#pragma once

// A tick whose phase does not matter (a scan every second, a display that counts seconds):
// on the system clock it falls on the second the process's other ticks fall on, so that all
// of them wake the main loop once a second instead of once each. GLib rounds each one to the
// nearest of those seconds, so a tick comes up to a quarter of a second early and up to three
// quarters late; an exact wait (a time limit, a delay the user sees) keeps Clock::startTimer.
// On any other clock (a test's ManualClock) it is startTimer itself.

#include <diro/platform/timer.h>

#include <functional>

namespace diro::platform {

// Runs `callback` once after about `period` (whole seconds on the system clock; a period that
// is not a whole number of seconds is waited exactly).
[[nodiscard]] TimerHandle startTickTimer(Clock& clock, Milliseconds period, std::function<void()> callback);

}  // namespace diro::platform
