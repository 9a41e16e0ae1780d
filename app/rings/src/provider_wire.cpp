/*
 * Encodes and decodes what is exchanged with the gift-card provider. Addresses are taken apart
 * with GLib, form pairs are written and parsed byte by byte, and reply bodies are converted to
 * UTF-8. decodeMcpReply accepts either plain JSON or an event stream; for a stream, eventMessage
 * picks out the message with the requested id, and both paths then pass the same envelope checks.
 * An unparsable address yields an empty optional, while bad escapes, text or replies throw.
 */
#include "provider_wire.h"

#include "unicode_text.h"

#include <diro/rings/bitrefill_client.h>
#include <diro/rings/bitrefill_errors.h>

#include <glib.h>

#include <memory>

namespace diro::rings::detail {
namespace {

using platform::OrderedJson;

// The GLib function ignores the locale and leaves bytes outside ASCII alone, so UTF-8 text
// survives.
std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(g_ascii_tolower(c));
  return text;
}

bool isUnreserved(unsigned char c) {
  return g_ascii_isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
}

// Works on bytes: "a b&c" becomes "a+b%26c", and a two-byte UTF-8 character becomes two escapes.
// The unsigned type keeps the table indexes from going negative for bytes above 127.
std::string encodeComponent(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (isUnreserved(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string decodeComponent(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must be present. "%41" passes and gives 4 * 16 + 1 = 65, the letter A, while
      // "%4" is refused before text[i + 2] could be read past the end.
      if (i + 2 >= text.size()) throw FormatError("Bad escape.");
      int high = g_ascii_xdigit_value(text[i + 1]);
      int low = g_ascii_xdigit_value(text[i + 2]);
      if (high < 0 || low < 0) throw FormatError("Bad escape.");
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> charsetOf(std::string_view contentType) {
  std::string lower = lowerAscii(std::string(contentType));
  // For text/html; Charset="UTF-8"; x=1 the steps leave "utf-8"; x=1, then "utf-8" in quotes, then
  // utf-8 without them.
  std::size_t at = lower.find("charset=");
  if (at == std::string::npos) return std::nullopt;
  std::string value = lower.substr(at + 8);
  std::size_t end = value.find(';');
  if (end != std::string::npos) value.resize(end);
  value = std::string(trimText(value));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

std::string convert(const std::string& body, const char* from) {
  gsize written = 0;
  std::unique_ptr<gchar, decltype(&g_free)> text(
      g_convert(body.data(), static_cast<gssize>(body.size()), "UTF-8", from, nullptr, &written,
                nullptr),
      &g_free);
  // g_convert returns null both for an unknown character set and for bytes that are invalid in it.
  if (!text) throw FormatError("The reply is not valid text in its character set.");
  // Using the reported length keeps NUL bytes that a C-string copy would stop at.
  return std::string(text.get(), written);
}

// A request id of 7 matches 7 and 7.0, but not the string "7".
bool sameId(const OrderedJson& value, std::int64_t id) {
  if (value.is_number_integer()) return value.get<std::int64_t>() == id;
  if (value.is_number_float()) return value.get<double>() == static_cast<double>(id);
  return false;
}

// Returns at least one piece and keeps empty ones: "a&&b" split at "&" gives "a", "" and "b".
// Callers skip the empty pieces themselves.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

std::optional<OrderedJson> eventMessage(std::string_view body, std::int64_t id) {
  std::string text;
  text.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    // Only a carriage return directly before a line feed is dropped, so blank lines become "\n\n"
    // for the split below; a lone one stays in the text.
    if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
    text += body[i];
  }
  std::vector<std::string_view> events = split(text, "\n\n");
  int count = 0;
  for (std::string_view event : events) {
    // Blank stretches between events do not use up the limit, which is applied before any event is
    // parsed as JSON.
    if (!trimText(event).empty()) ++count;
  }
  if (count > BitrefillClient::kMaxEvents) throw BitrefillProtocolException("Too many SSE events");
  for (std::string_view event : events) {
    std::string data;
    bool first = true;
    for (std::string_view line : split(event, "\n")) {
      // An event may spread its data over several lines, which are joined with a line feed; other
      // fields such as "event:" are ignored.
      if (line.substr(0, 5) != "data:") continue;
      std::string_view value = line.substr(5);
      value.remove_prefix(leadingSpace(value).bytes);
      if (!first) data += '\n';
      data += value;
      first = false;
    }
    if (data.empty() || data == "[DONE]") continue;
    OrderedJson decoded = platform::parseOrderedJson(data, "The provider's event");
    if (decoded.is_object()) {
      auto found = decoded.find("id");
      // Notifications and replies to other requests are passed over, and the first matching
      // message ends the search.
      if (found != decoded.end() && sameId(*found, id)) return decoded;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Address> parseAddress(const std::string& text) {
  // The flag leaves percent escapes in the path and query as they are. Decoding them here would
  // turn an escaped "%26" into a separator before parseQuery splits the text.
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return std::nullopt;
  Address address;
  address.scheme = lowerAscii(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  address.host = lowerAscii(g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  address.port = g_uri_get_port(uri);
  address.path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  if (const char* query = g_uri_get_query(uri)) address.query = query;
  if (const char* fragment = g_uri_get_fragment(uri)) address.fragment = fragment;
  if (const char* userInfo = g_uri_get_userinfo(uri)) address.userInfo = userInfo;
  // The getters return pointers into the GUri, so every part has to be copied into the address
  // before this release.
  g_uri_unref(uri);
  return address;
}

std::string formEncode(const Pairs& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out += '&';
    out += encodeComponent(name);
    out += '=';
    out += encodeComponent(value);
  }
  return out;
}

Pairs parseQuery(std::string_view raw) {
  Pairs pairs;
  if (raw.empty()) return pairs;
  for (std::string_view piece : split(raw, "&")) {
    if (piece.empty()) continue;
    // Splitting comes before decoding, and only the first "=" divides: "a=b=c" gives "a" and
    // "b=c", while "a=1%262" gives "a" and "1&2".
    std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) {
      pairs.emplace_back(decodeComponent(piece), "");
    } else {
      pairs.emplace_back(decodeComponent(piece.substr(0, equals)),
                         decodeComponent(piece.substr(equals + 1)));
    }
  }
  return pairs;
}

std::string decodeBodyText(const std::string& body, std::string_view contentType) {
  std::optional<std::string> charset = charsetOf(contentType);
  const std::string type = lowerAscii(std::string(contentType));
  if (!charset) {
    if (type.find("application/json") != std::string::npos ||
        type.find("text/event-stream") != std::string::npos) {
      return body;
    }
    return convert(body, "ISO-8859-1");
  }
  if (*charset == "utf-8" || *charset == "utf8") return body;
  return convert(body, charset->c_str());
}

OrderedJson decodeMcpReply(std::string_view body, std::string_view contentType, std::int64_t id) {
  if (body.size() > BitrefillClient::kBodyLimit) {
    throw BitrefillProtocolException("Response exceeds limit");
  }
  std::optional<OrderedJson> message;
  if (lowerAscii(std::string(contentType)).find("text/event-stream") != std::string::npos) {
    message = eventMessage(body, id);
  } else {
    message = platform::parseOrderedJson(body, "The provider's reply");
  }
  // The object test must come first, because the member lookups after it need an object. A missing
  // "jsonrpc" reads as null and so fails the comparison.
  if (!message || !message->is_object() || message->value("jsonrpc", OrderedJson()) != "2.0" ||
      !message->contains("id") || !sameId((*message)["id"], id)) {
    throw BitrefillProtocolException("Mismatched MCP response");
  }
  auto error = message->find("error");
  // An explicit null counts as no error. A real error takes precedence over any result, and only
  // the fixed code is passed on, not the provider's own text.
  if (error != message->end() && !error->is_null()) throw BitrefillProviderException("rpc_error");
  auto result = message->find("result");
  if (result == message->end() || !result->is_object()) {
    throw BitrefillProtocolException("Missing MCP result");
  }
  return *result;
}

}  // namespace diro::rings::detail
