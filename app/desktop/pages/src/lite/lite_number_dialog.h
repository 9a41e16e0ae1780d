#pragma once

// The number chooser dialog ("Choose your DIRO number") over a LiteNumberChooser: the area code
// field, FIND NUMBERS, the notice, the hint or the offered numbers, and CANCEL. A tap outside
// does not close it, and neither does a back while a search or claim runs.

#include "lite/lite_number_chooser.h"

#include <diro/platform/task.h>
#include <diro/sound/phone_records.h>

#include <gtkmm/widget.h>

#include <optional>

namespace diro::desktop::lite {

platform::Task<std::optional<sound::DiroPhoneProfile>> showNumberDialog(const Gtk::Widget& context,
                                                                        sound::DiroPhoneService& phone,
                                                                        platform::TextEditingController& areaCode);

}  // namespace diro::desktop::lite
