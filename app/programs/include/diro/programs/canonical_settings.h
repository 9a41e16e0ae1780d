#pragma once

// The two canonical device settings that Diagnostics & Settings owns while its page is open
// (Notification 3D and Temple Bells), with the names a settings store would know them by, and
// the writer through which the settings pages hand the program a new value.

#include <diro/platform/task.h>
#include <diro/programs/canonical_adapters.h>

#include <functional>
#include <string_view>

namespace diro::programs {

enum class DiroCanonicalSettingKey { notification3d, templeBells };

// "notification_3d_enabled", "temple_harmony_enabled".
std::string_view storageName(DiroCanonicalSettingKey key);
// "Notification 3D", "Temple Bells".
std::string_view shownName(DiroCanonicalSettingKey key);

// Takes the new value of one setting; answers with one sentence for the page's status line.
using DiroCanonicalSettingWriter = std::function<platform::Task<DiroCanonicalAdapterResult<DiroNoValue>>(bool value)>;

}  // namespace diro::programs
