#pragma once

// DiroOstrelHardware: the hardware handle given to the assistant session. It holds nothing and
// its close does nothing further.

#include <diro/accounts/ostrel_session.h>

namespace diro::devices {

class DiroOstrelHardware : public accounts::OstrelSessionHandle {
 public:
  void close() override;
};

}  // namespace diro::devices
