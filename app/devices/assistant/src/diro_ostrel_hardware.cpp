#include <diro/devices/diro_ostrel_hardware.h>

namespace diro::devices {

void DiroOstrelHardware::close() {}

}  // namespace diro::devices
