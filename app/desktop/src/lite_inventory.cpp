// The inventory screen's records and loaders are plain values; the screen itself builds on them.
#include <diro/desktop/lite_inventory.h>
