/*
 * Chooses between a 12-hour and a 24-hour clock and writes a time of day as text. The desktop's
 * clock setting decides where it is installed; otherwise the locale's time format does. The
 * formatter takes that choice as an argument and reads only the locale's morning and afternoon
 * words itself.
 */
#include <diro/ui/time_of_day_format.h>

#include <gio/gio.h>
#include <langinfo.h>

#include <cstdio>
#include <cstring>

namespace diro::ui {
namespace {

constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";
constexpr const char* kClockFormat = "clock-format";

// The desktop's interface settings, or null where the schema or its key is not installed
// (g_settings_new would abort the program there).
GSettings* interfaceSettings() {
  // Looked up at the first call only; a null result is kept too, so a schema installed later is
  // not noticed during this run.
  static GSettings* settings = [] () -> GSettings* {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kInterfaceSchema, TRUE);
    if (!schema) return nullptr;
    const bool hasKey = g_settings_schema_has_key(schema, kClockFormat);
    g_settings_schema_unref(schema);
    // Kept for the whole run: the settings object follows later changes by itself.
    return hasKey ? g_settings_new(kInterfaceSchema) : nullptr;
  }();
  return settings;
}

bool localeUses12Hours() {
  const char* format = nl_langinfo(T_FMT);
  if (!format) return false;
  for (const char* directive : {"%r", "%p", "%P", "%I", "%l"}) {
    if (std::strstr(format, directive)) return true;
  }
  return false;
}

std::string localeWord(nl_item item, const char* fallback) {
  const char* word = nl_langinfo(item);
  return word && *word ? word : fallback;
}

}  // namespace

bool use24HourFormat() {
  if (GSettings* settings = interfaceSettings()) {
    gchar* format = g_settings_get_string(settings, kClockFormat);
    // Any value other than "12h" counts as 24 hours.
    const bool twelve = format && std::strcmp(format, "12h") == 0;
    g_free(format);
    return !twelve;
  }
  return !localeUses12Hours();
}

std::string formatTimeOfDay(int hour, int minute, bool use24Hour) {
  char text[16];
  if (use24Hour) {
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
  }
  // Hours 0 and 12 both show as 12: 0:05 gives "12:05 AM", 13:05 gives "1:05 PM".
  const int shown = hour % 12 == 0 ? 12 : hour % 12;
  std::snprintf(text, sizeof text, "%d:%02d ", shown, minute);
  return text + (hour < 12 ? localeWord(AM_STR, "AM") : localeWord(PM_STR, "PM"));
}

}  // namespace diro::ui
