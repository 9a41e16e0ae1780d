#pragma once

// Reading the parts of a request the fakes route by.

#include <glib.h>

#include <map>
#include <string>

namespace diro::testing::detail {

inline std::string percentDecoded(const std::string& text) {
  char* decoded = g_uri_unescape_string(text.c_str(), nullptr);
  if (!decoded) return text;
  std::string result(decoded);
  g_free(decoded);
  return result;
}

// The fields of a query string or a form body.
inline std::map<std::string, std::string> formFields(const std::string& text) {
  std::map<std::string, std::string> fields;
  GHashTable* table = g_uri_parse_params(text.c_str(), -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
  if (!table) return fields;
  GHashTableIter iter;
  gpointer key = nullptr;
  gpointer value = nullptr;
  g_hash_table_iter_init(&iter, table);
  while (g_hash_table_iter_next(&iter, &key, &value)) {
    fields[static_cast<const char*>(key)] = static_cast<const char*>(value);
  }
  g_hash_table_unref(table);
  return fields;
}

}  // namespace diro::testing::detail
