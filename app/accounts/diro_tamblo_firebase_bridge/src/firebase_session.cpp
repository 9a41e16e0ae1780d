#include <diro/accounts/firebase_session.h>

#include "text.h"

#include <diro/platform/errors.h>

#include <glib.h>

#include <charconv>
#include <cstdint>

namespace diro::accounts {
namespace {

// A longer life is not a token the service would issue, and would overflow the clock.
constexpr std::int64_t kLongestExpirySeconds = 100LL * 366 * 24 * 3600;

std::optional<std::int64_t> secondsFrom(const platform::Json& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      auto seconds = value.get<std::uint64_t>();
      if (seconds > static_cast<std::uint64_t>(kLongestExpirySeconds)) return std::nullopt;
      return static_cast<std::int64_t>(seconds);
    }
    return value.get<std::int64_t>();
  }
  if (!value.is_string()) return std::nullopt;
  std::string_view text = value.get_ref<const std::string&>();
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t seconds = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return seconds;
}

}  // namespace

bool FirebaseSession::isUsableAt(SystemTime time) const {
  if (idToken.empty() || refreshToken.empty()) return false;
  return time + kRefreshMargin < expiresAt;
}

std::string FirebaseSession::toString() const {
  return "FirebaseSession(uid: " + identity.uid + ", expiresAt: " + formatUtcTime(expiresAt) +
         ", tokens: [redacted])";
}

SystemTime FirebaseSession::expiryFrom(const platform::Json& reply, std::string_view key,
                                       SystemTime now) {
  std::optional<std::int64_t> seconds;
  if (reply.is_object()) {
    auto found = reply.find(key);
    if (found != reply.end()) seconds = secondsFrom(*found);
  }
  if (!seconds || *seconds <= 0 || *seconds > kLongestExpirySeconds) {
    throw FormatError("Firebase response did not contain a valid " + std::string(key) + ".");
  }
  return now + std::chrono::seconds(*seconds);
}

FirebaseSession FirebaseSession::fromAuthResponse(const platform::Json& reply, SystemTime now) {
  FirebaseSession session;
  session.identity = FirebaseIdentity::fromAuthResponse(reply);
  for (auto [key, target] : {std::pair{"idToken", &session.idToken},
                             std::pair{"refreshToken", &session.refreshToken}}) {
    std::optional<std::string> token = detail::nonEmptyString(reply, key);
    if (!token) throw FormatError("Firebase response did not contain " + std::string(key) + ".");
    *target = *token;
  }
  session.expiresAt = expiryFrom(reply, "expiresIn", now);
  return session;
}

std::string formatUtcTime(SystemTime time) {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
  GDateTime* moment = g_date_time_new_from_unix_utc(0);
  GDateTime* shifted = g_date_time_add(moment, static_cast<GTimeSpan>(micros));
  g_date_time_unref(moment);
  if (!shifted) throw FormatError("The time cannot be written.");
  gchar* text = g_date_time_format(shifted, "%Y-%m-%dT%H:%M:%S.%fZ");
  g_date_time_unref(shifted);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

SystemTime parseUtcTime(std::string_view text) {
  const std::string copy(text);
  GTimeZone* utc = g_time_zone_new_utc();
  GDateTime* parsed = g_date_time_new_from_iso8601(copy.c_str(), utc);
  g_time_zone_unref(utc);
  if (!parsed) throw FormatError("The time \"" + copy + "\" is not an ISO-8601 date and time.");
  const std::int64_t micros = g_date_time_to_unix(parsed) * 1000000 +
                              g_date_time_get_microsecond(parsed);
  g_date_time_unref(parsed);
  return SystemTime(std::chrono::duration_cast<SystemTime::duration>(std::chrono::microseconds(micros)));
}

}  // namespace diro::accounts
