#pragma once

// DiroNativeMinistry: the ministry program, the nine-phase report page for a ministry needs
// report titled "ORVONIX MINISTRY", with its notebook opened on the device.

#include <diro/boost/native_adapters.h>

#include <gtkmm/box.h>

#include <functional>

namespace diro::boost {

class DiroNativeMinistry : public Gtk::Box {
 public:
  DiroNativeMinistry(std::function<void()> onBack, std::function<void()> onHome,
                     DiroNativeBoostMissionInputAdapters adapters);
};

}  // namespace diro::boost
