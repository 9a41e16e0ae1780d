/*
 * Turns a catalog's asset reference into an https address on the library host, or throws
 * FormatError. assetUri accepts either a full address on that host or a bare relative path,
 * reduces both to a relative path and puts that through one set of checks. The result is put
 * together from the host and the checked path, not copied from the input.
 */
#include <diro/codex/codex_library.h>
#include <diro/codex/codex_settings.h>

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace diro::codex {

namespace {

[[noreturn]] void unsafeUrl() { throw FormatError("Unsafe catalog asset URL."); }
[[noreturn]] void unsafePath() { throw FormatError("Unsafe catalog asset path."); }

struct UriParts {
  std::string scheme;
  bool hasScheme = false;
  bool hasAuthority = false;
  std::string userInfo;
  std::string host;
  int port = -1;
  std::string path;
  bool hasQuery = false;
  bool hasFragment = false;
};

// Copies a string that g_uri_split allocated and frees it. Null becomes "", so split has to note
// which parts were present before it calls this.
std::string taken(char* text) {
  std::string value = text ? text : "";
  g_free(text);
  return value;
}

std::optional<UriParts> split(const std::string& value) {
  char* scheme = nullptr;
  char* userInfo = nullptr;
  char* host = nullptr;
  int port = -1;
  char* path = nullptr;
  char* query = nullptr;
  char* fragment = nullptr;
  // No flag asks for encoded parts, so GLib returns the path percent-decoded: in a full address
  // the later checks see "%2e%2e" as "..".
  if (!g_uri_split(value.c_str(), G_URI_FLAGS_NON_DNS, &scheme, &userInfo, &host, &port, &path,
                   &query, &fragment, nullptr)) {
    return std::nullopt;
  }
  UriParts parts;
  parts.hasScheme = scheme != nullptr;
  parts.hasAuthority = host != nullptr;
  parts.hasQuery = query != nullptr;
  parts.hasFragment = fragment != nullptr;
  parts.scheme = taken(scheme);
  parts.userInfo = taken(userInfo);
  parts.host = taken(host);
  parts.port = port;
  parts.path = taken(path);
  g_free(query);
  g_free(fragment);
  std::transform(parts.scheme.begin(), parts.scheme.end(), parts.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::transform(parts.host.begin(), parts.host.end(), parts.host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return parts;
}

bool safeCharacters(std::string_view path) {
  return !path.empty() && std::all_of(path.begin(), path.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '.' || c == '/' || c == '-';
  });
}

bool safeSegments(std::string_view path) {
  std::size_t start = 0;
  while (true) {
    std::size_t slash = path.find('/', start);
    // Without a further slash the length is npos and substr takes the rest. A leading, doubled or
    // trailing slash shows up as an empty segment.
    std::string_view segment = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

std::string DiroCodexLibrary::assetUri(std::string_view value, std::string_view extension,
                                       std::string_view prefix) {
  const std::string text(value);
  std::optional<UriParts> parts = split(text);
  if (!parts || parts->hasQuery || parts->hasFragment || !parts->userInfo.empty()) unsafeUrl();
  std::string relative;
  if (parts->hasScheme) {
    // A port of -1 means none was written; an explicit 443 is accepted and left out of the result.
    if (parts->scheme != "https" || parts->host != DiroCodexSettings::libraryHost() ||
        (parts->port != -1 && parts->port != 443)) {
      unsafeUrl();
    }
    if (parts->path.empty() || parts->path[0] != '/') unsafePath();
    relative = parts->path.substr(1);
  } else {
    if (parts->hasAuthority || text.rfind("//", 0) == 0) unsafeUrl();
    relative = text;
  }
  // The size test comes first because the subtraction would wrap for a value shorter than the
  // extension. With prefix "artifacts/" and extension ".glb", "artifacts/models/a.glb" passes,
  // while "artifacts/../a.glb" fails on its segments.
  if (relative.rfind(prefix, 0) != 0 || relative.size() < extension.size() ||
      relative.compare(relative.size() - extension.size(), extension.size(), extension) != 0 ||
      !safeCharacters(relative) || !safeSegments(relative)) {
    unsafePath();
  }
  return "https://" + DiroCodexSettings::libraryHost() + "/" + relative;
}

}  // namespace diro::codex
