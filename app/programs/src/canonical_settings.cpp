/*
 * Gives each canonical setting key its storage name and its shown name; a key other than
 * notification3d gets the second pair.
 */
#include <diro/programs/canonical_settings.h>

namespace diro::programs {

std::string_view storageName(DiroCanonicalSettingKey key) {
  return key == DiroCanonicalSettingKey::notification3d ? "notification_3d_enabled" : "temple_harmony_enabled";
}

std::string_view shownName(DiroCanonicalSettingKey key) {
  return key == DiroCanonicalSettingKey::notification3d ? "Notification 3D" : "Temple Bells";
}

}  // namespace diro::programs
