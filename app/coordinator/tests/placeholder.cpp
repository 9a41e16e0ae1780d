#include <diro/coordinator/riduzoviv_client.h>
#include <diro/coordinator/testing/fake_riduzoviv_coordinator.h>
