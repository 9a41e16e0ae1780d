#pragma once

// "Animations disabled": the platform's setting that asks programs not to animate (GTK's
// "gtk-enable-animations" set to false, from the desktop's settings or the user's
// settings.ini). This is the one place that reads it; tickers, scroll physics, transitions
// and every view that moves ask here.
//
//   if (ui::animationsDisabled()) showFinalState();
//   platform::Subscription s = ui::listenToAnimationsDisabled([this](bool disabled) { sync(); });

#include <diro/platform/listener_list.h>

#include <functional>

namespace diro::ui {

// True when the platform asks for animations to be disabled; false when it cannot be known
// (no display yet).
bool animationsDisabled();

// Calls `listener` with the new answer each time the setting changes, until the subscription
// ends. Call on the main thread once GTK is started.
platform::Subscription listenToAnimationsDisabled(std::function<void(bool disabled)> listener);

}  // namespace diro::ui
