#pragma once

// The two finishes that pages put on their actions: the awake finish (deep green, mint wash,
// bevelled corners) and the Italian finish (navy, gold wash, rounded corners). A disabled
// control shows neither fill nor wash nor side, whatever else it is.

#include <diro/ui/button_finish.h>

namespace diro::dashboard {

const ui::ButtonFinish& diroAwakeActionFinish();
const ui::ButtonFinish& diroItalianActionFinish();

}  // namespace diro::dashboard
