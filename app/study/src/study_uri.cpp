/*
 * Wraps GLib's URI functions: parsing reduces an absolute address to a lower-cased scheme and host
 * and three presence flags, and resolving joins a path to a base, with GLib's error rethrown as
 * ArgumentError.
 */
#include "study_uri.h"

#include <diro/platform/errors.h>

#include <glib.h>

#include <memory>

namespace diro::study::detail {
namespace {

std::string lowerAscii(const char* text) {
  // GLib returns null for an absent part, which becomes empty here, since a std::string cannot be
  // built from null.
  std::string lower = text ? text : "";
  for (char& c : lower) c = static_cast<char>(g_ascii_tolower(c));
  return lower;
}

}  // namespace

std::optional<StudyUri> parseStudyUri(const std::string& text) {
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr),
                                                    &g_uri_unref);
  if (!uri) return std::nullopt;
  return StudyUri{.scheme = lowerAscii(g_uri_get_scheme(uri.get())),
                  .host = lowerAscii(g_uri_get_host(uri.get())),
                  .hasUserInfo = g_uri_get_userinfo(uri.get()) != nullptr,
                  .hasQuery = g_uri_get_query(uri.get()) != nullptr,
                  .hasFragment = g_uri_get_fragment(uri.get()) != nullptr};
}

std::string resolveStudyUri(const std::string& base, const std::string& path) {
  GError* error = nullptr;
  char* resolved = g_uri_resolve_relative(base.c_str(), path.c_str(), G_URI_FLAGS_ENCODED, &error);
  if (!resolved) {
    // The message is copied out before g_clear_error frees the error that owns it.
    const std::string message = error ? error->message : "unknown";
    g_clear_error(&error);
    throw ArgumentError("path", path, "The address cannot be resolved: " + message);
  }
  std::string text(resolved);
  g_free(resolved);
  return text;
}

}  // namespace diro::study::detail
