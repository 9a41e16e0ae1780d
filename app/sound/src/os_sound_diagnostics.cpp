/*
 * Keeps a bounded list of recent failures and writes the engine's state as JSON. Failure codes
 * must pass isSafeDiagnosticCode before they are stored, which is why toJson can copy them
 * unchanged. Times go through osSoundTimestamp, which gives UTC text with three or six decimals.
 */
#include <diro/sound/os_sound_diagnostics.h>

#include <diro/platform/errors.h>

#include <cstdio>
#include <ctime>
#include <algorithm>

namespace diro::sound {
namespace {

platform::OrderedJson eventJson(DiroOsSoundEvent event) { return std::string(wireName(event)); }

}  // namespace

// "playback_failed" passes; "_x", "Playback" and a code of 65 characters do not. The empty test
// comes first because front() needs a character.
bool isSafeDiagnosticCode(std::string_view code) {
  // ^[a-z][a-z0-9_]{0,63}$
  if (code.empty() || code.size() > 64 || code.front() < 'a' || code.front() > 'z') return false;
  return std::all_of(code.begin(), code.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

void DiroOsSoundDiagnostics::recordFailure(std::string code, std::optional<DiroOsSoundEvent> event,
                                           DiroOsSoundTime time) {
  // Checked before the list is touched, so a refused code does not push out an older failure.
  if (!isSafeDiagnosticCode(code)) throw ArgumentError("Unsafe diagnostic code");
  if (failures_.size() >= kFailureCapacity) failures_.pop_front();
  failures_.push_back(DiroOsSoundFailure{std::move(code), event, time});
}

std::string osSoundTimestamp(DiroOsSoundTime time) {
  using namespace std::chrono;
  const auto micros = duration_cast<microseconds>(time.time_since_epoch()).count();
  // Floor division, so times before 1970 keep a positive fraction.
  std::int64_t seconds = micros / 1000000;
  std::int64_t fraction = micros % 1000000;
  // Division truncates towards zero, so -1 microsecond gives second 0 and fraction -1. The
  // correction makes that second -1 and fraction 999999, printed as 1969-12-31T23:59:59.999999Z.
  if (fraction < 0) {
    fraction += 1000000;
    --seconds;
  }
  const std::time_t whole = static_cast<std::time_t>(seconds);
  std::tm utc{};
  // Broken down as UTC, not local time, which the closing Z relies on.
  gmtime_r(&whole, &utc);
  char text[64];
  const int written = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", utc.tm_year + 1900,
                                    utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                                    static_cast<int>(fraction / 1000));
  std::string result(text, static_cast<std::size_t>(written));
  // The last three digits appear only when they are not all zero: 1500000 microseconds end in
  // 01.500Z, 1500250 in 01.500250Z.
  if (fraction % 1000 != 0) {
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(fraction % 1000));
    result += text;
  }
  return result + "Z";
}

platform::OrderedJson DiroOsSoundDiagnosticsSnapshot::toJson() const {
  // An ordered object keeps the order of insertion, so moving an assignment below changes the
  // output. Absent optional values leave their key out instead of writing null.
  platform::OrderedJson json = platform::OrderedJson::object();
  json["activeTheme"] = themeId(activeTheme);
  json["settings"] = settings.toJson();
  json["manifestVersion"] = manifestVersion;
  json["themeCount"] = themeCount;
  json["eventCount"] = eventCount;
  json["assetCount"] = assetCount;
  json["packagedBytes"] = packagedBytes;
  json["maximumBytes"] = maximumBytes;
  json["budgetRemainingBytes"] = budgetRemainingBytes;
  json["resolverReady"] = resolverReady;
  json["playbackBackendReady"] = playbackBackendReady;
  json["verifiedFilteredSink"] = verifiedFilteredSink;
  json["callSuppressed"] = callSuppressed;
  if (lastSuccess) {
    platform::OrderedJson success = platform::OrderedJson::object();
    success["event"] = eventJson(lastSuccess->event);
    success["timestamp"] = osSoundTimestamp(lastSuccess->time);
    json["lastSuccess"] = std::move(success);
  }
  platform::OrderedJson failureList = platform::OrderedJson::array();
  for (const DiroOsSoundFailure& failure : failures) {
    platform::OrderedJson entry = platform::OrderedJson::object();
    entry["code"] = failure.code;
    if (failure.event) entry["event"] = eventJson(*failure.event);
    entry["timestamp"] = osSoundTimestamp(failure.time);
    failureList.push_back(std::move(entry));
  }
  json["failures"] = std::move(failureList);
  json["pendingCount"] = pendingCount;
  json["essentialTestRunning"] = essentialTestRunning;
  if (essentialTestResult) {
    // This text did not pass through recordFailure, so it is checked here, and a result of another
    // form is replaced.
    json["essentialTestResult"] = isSafeDiagnosticCode(*essentialTestResult) ? *essentialTestResult : "unavailable";
  }
  json["disposed"] = disposed;
  return json;
}

}  // namespace diro::sound
