// The grant download: a protected item's envelope fetched range after range with the grant of a
// successful unlock, then decrypted in memory.

#include <diro/protection/dirav_client.h>

#include <diro/platform/errors.h>
#include <diro/platform/time_limit.h>
#include <diro/protection/dirav_envelope.h>

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <regex>

namespace diro::protection {
namespace {

constexpr const char* kTimedOut = "The protected download timed out.";
// The most that one read asks for, whatever the size of the piece.
constexpr std::uint64_t kReadBytes = 64 * 1024;

// Null becomes an empty string. Only ASCII letters change, whatever the locale, which is enough to
// compare schemes and hosts.
std::string lowered(const char* text) {
  std::string value = text ? text : "";
  for (char& c : value) c = static_cast<char>(g_ascii_tolower(c));
  return value;
}

// What the download of one unlock reply needs, checked before anything is sent.
struct GrantedDownload {
  // "https://<host><path>?<the service's query>&": "offset=<n>" completes it.
  std::string addressPrefix;
  std::string grant;
  std::string identity;
  // The size the reply promises for the decrypted file; download() compares it with the real one
  // at the end.
  std::uint64_t plainBytes = 0;
  // The exact length to fetch, which the total in each Content-Range has to match.
  std::uint64_t envelopeBytes = 0;
};

[[noreturn]] void invalidDownload() { throw FormatError("Invalid protected download."); }

// An origin that cannot be parsed gives an empty host, and grantedDownload() accepts no address
// then.
std::string hostOf(const std::string& origin) {
  GUri* uri = g_uri_parse(origin.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return {};
  std::string host = lowered(g_uri_get_host(uri));
  g_uri_unref(uri);
  return host;
}

// The address comes from the reply, and the requests to it carry the user's ID token and the
// grant. It is therefore accepted only with https, the configured functions host, the standard
// port, no user info and the exact download path.
GrantedDownload grantedDownload(const platform::Json& unlock, const std::string& functionsOrigin) {
  if (!unlock.is_object()) invalidDownload();
  auto url = unlock.find("url");
  if (url == unlock.end() || !url->is_string()) invalidDownload();
  const std::string text = url->get<std::string>();
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) invalidDownload();
  const std::string scheme = lowered(g_uri_get_scheme(uri));
  const std::string host = lowered(g_uri_get_host(uri));
  // -1 means that the address names no port.
  const int port = g_uri_get_port(uri);
  const bool userInfo = g_uri_get_userinfo(uri) != nullptr;
  // GLib owns these strings until the unref, so they are copied first. The encoded flag keeps
  // percent escapes as they were, so the rebuilt address matches the reply's.
  const std::string path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  const std::string query = g_uri_get_query(uri) ? g_uri_get_query(uri) : "";
  g_uri_unref(uri);
  const std::string functionsHost = hostOf(functionsOrigin);
  if (scheme != "https" || host.empty() || host != functionsHost || (port != -1 && port != 443) || userInfo ||
      path != DiroDiravClient::kDownloadPath) {
    invalidDownload();
  }

  GrantedDownload download;
  // Built from the checked parts only, which leaves out a fragment. A query "a=1" becomes "?a=1&",
  // and the first request then ends in "?a=1&offset=0".
  download.addressPrefix = "https://" + host + path + "?" + (query.empty() ? "" : query + "&");
  // The grant travels in a header: text without line breaks or other control characters.
  auto grant = unlock.find("grant");
  if (grant == unlock.end() || !grant->is_string() || grant->get_ref<const std::string&>().empty()) {
    invalidDownload();
  }
  download.grant = grant->get<std::string>();
  for (const char c : download.grant) {
    // Without the cast, bytes from 0x80 up could be negative where char is signed and would be
    // refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) invalidDownload();
  }

  auto identity = unlock.find("identity");
  auto bytes = unlock.find("bytes");
  // The type is tested before the value is read, and the size is read as signed so that a negative
  // number is caught before the unsigned read below.
  if (identity == unlock.end() || !identity->is_string() ||
      identity->get_ref<const std::string&>().size() > kDiravMaxIdentityBytes || bytes == unlock.end() ||
      !bytes->is_number_integer() || bytes->get<std::int64_t>() < 0 ||
      bytes->get<std::int64_t>() > static_cast<std::int64_t>(kDiravMaxPlainBytes)) {
    throw FormatError("Invalid protected file.");
  }
  download.identity = identity->get<std::string>();
  download.plainBytes = bytes->get<std::uint64_t>();
  // Both sizes are bounded above, so the sum cannot overflow. A 1,000-byte file with a 20-byte
  // identity needs 1,020 bytes plus the fixed overhead.
  download.envelopeBytes = download.plainBytes + download.identity.size() + kDiravOverheadBytes;
  return download;
}

struct ContentRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t total = 0;
};

// "bytes 0-99/250" gives first 0, last 99 and total 250. An unknown total, written "*", does not
// match and gives nullopt.
std::optional<ContentRange> contentRange(const std::optional<std::string>& header) {
  static const std::regex kPattern("^bytes ([0-9]+)-([0-9]+)/([0-9]+)$");
  std::smatch match;
  if (!header || !std::regex_match(*header, match, kPattern)) return std::nullopt;
  ContentRange range;
  std::uint64_t* fields[] = {&range.first, &range.last, &range.total};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string digits = match[i + 1].str();
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *fields[i]);
    // The pattern admits digits of unlimited length; a number too large for 64 bits is refused
    // here.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  }
  return range;
}

// Each wait is bounded on the client's clock. The waits run in coroutines of their own that
// share the client and the stream, since a wait that runs out is left to end on its own.
platform::Task<platform::HttpBodyStream> openOn(std::shared_ptr<platform::HttpClient> http,
                                                platform::HttpRequest request) {
  co_return co_await http->open(std::move(request));
}

platform::Task<std::optional<std::string>> readOn(std::shared_ptr<platform::HttpBodyStream> stream,
                                                  std::size_t maxBytes) {
  co_return co_await stream->readChunk(maxBytes);
}

// Ends whatever the download's client still has in flight, however the download ends.
struct ClientCloser {
  std::shared_ptr<platform::HttpClient> http;
  ~ClientCloser() { http->abortAll(); }
};

}  // namespace

// Asks for one piece at a time, starting where the envelope so far ends, until it has the expected
// length. Nothing is decrypted before the last piece is in, and an error on the way throws, so the
// caller never gets part of a file.
platform::Task<platform::Bytes> DiroDiravClient::download(platform::Json unlock) {
  auto self = shared_from_this();
  check();
  const GrantedDownload granted = grantedDownload(unlock, dependencies_.config.functionsOrigin);
  const std::uint64_t total = granted.envelopeBytes;
  const std::string timedOut = kTimedOut;

  std::shared_ptr<platform::HttpClient> http = accounts::makeHttpClient(dependencies_.makeHttpClient);
  ClientCloser closer{http};
  platform::Bytes envelope;
  envelope.reserve(static_cast<std::size_t>(total));
  while (envelope.size() < total) {
    const std::uint64_t offset = envelope.size();
    // Asked for again with each piece, so that a long download does not hang on one token staying
    // valid.
    std::optional<std::string> token = co_await setup_.idToken();
    // The account can change during each wait, so the check follows each one before its result is
    // used.
    check();
    if (!token || token->empty()) throw StateError("Sign in to download protected files.");

    platform::HttpRequest request = platform::HttpRequest::get(granted.addressPrefix + "offset=" +
                                                               std::to_string(offset));
    request.headers.set("Authorization", "Bearer " + *token);
    request.headers.set(kGrantHeader, granted.grant);
    // A redirect could take the token and the grant to an address that was not checked.
    request.followRedirects = false;
    request.timeout = kPieceLimit;
    auto opening = openOn(http, std::move(request));
    auto stream = std::make_shared<platform::HttpBodyStream>(
        co_await platform::withTimeLimit(std::move(opening), clock(), kPieceLimit, timedOut));
    check();
    // A plain 200 would be a body without a range to check, so only partial content is accepted.
    if (stream->status() != 206) {
      throw platform::HttpError(platform::HttpFailure::protocol, "Protected file unavailable.");
    }
    const std::optional<ContentRange> range = contentRange(stream->headers().get("Content-Range"));
    // With 250 bytes in total and 100 already here, "bytes 100-199/250" is accepted, while "bytes
    // 0-99/250" and "bytes 100-250/250" are refused. Testing last against first comes before the
    // subtraction, which would otherwise wrap around. An accepted piece has at least one byte, so
    // the outer loop moves forward.
    if (!range || range->first != offset || range->total != total || range->last >= total ||
        range->last < range->first || range->last - range->first + 1 > kMaxPieceBytes) {
      throw FormatError("Invalid protected chunk.");
    }
    const std::uint64_t size = range->last - range->first + 1;

    std::uint64_t received = 0;
    for (;;) {
      // At most one byte more than the piece still owes, so that a longer body is seen at once.
      const std::uint64_t owed = size - received + 1;
      // For a piece of 100,000 bytes the first read asks for 65,536. If it is filled, the next
      // asks for 34,465, and after the remaining 34,464 bytes a read of 1 looks for the end.
      auto reading = readOn(stream, static_cast<std::size_t>(std::min<std::uint64_t>(owed, kReadBytes)));
      std::optional<std::string> piece =
          co_await platform::withTimeLimit(std::move(reading), clock(), kPieceLimit, timedOut);
      check();
      if (!piece) break;
      received += piece->size();
      // Tested before the bytes are added, so the envelope never grows past the size announced for
      // the piece.
      if (received > size) throw FormatError("Protected chunk too large.");
      envelope.insert(envelope.end(), piece->begin(), piece->end());
    }
    // A body that ended early would shift everything after it.
    if (received != size) throw FormatError("Incomplete protected chunk.");
  }

  auto key = unlock.find("key");
  if (key == unlock.end() || !key->is_string()) throw FormatError("Invalid protected file.");
  // The identity inside the envelope must equal the one in the reply, so another item's file is
  // refused even if it has the right length.
  platform::Bytes plain = DiroDiravEnvelope::decrypt(envelope, platform::base64Decode(key->get<std::string>()),
                                                     granted.identity);
  check();
  if (plain.size() != granted.plainBytes) throw FormatError("Protected file size changed.");
  co_return plain;
}

}  // namespace diro::protection
