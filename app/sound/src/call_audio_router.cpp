/*
 * Moves call audio between the earpiece and speaker ports of the default sink by running pactl,
 * and puts the original port back when the call ends. Beginning a call fixes the sink and
 * remembers its port; later switches and the end of the call work on that same sink. Each change
 * is confirmed by describing the sink again, as JSON where pactl offers it and otherwise from its
 * text listing. The public operations go through one queue_, because they read and write the
 * remembered ports across several co_awaits and must not interleave.
 */
#include <diro/sound/call_audio_router.h>

#include <diro/platform/errors.h>
#include <diro/platform/pattern_cache.h>

#include <algorithm>
#include <cctype>
#include <regex>

namespace diro::sound {
namespace {

using platform::Json;
using platform::Task;

constexpr const char* kUnavailable = "Call audio routing is unavailable.";
constexpr const char* kUnconfirmed = "Call audio route could not be confirmed.";

std::string trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Makes a sink name match literally: "a.b" becomes "a\.b", whereas a bare dot would also match
// "axb".
std::string escapeForPattern(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The last piece is kept even when empty, so "a\n" gives "a" and "", and an empty text gives one
// empty line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    found.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return found;
}

// The active port of a sink description, as it is (untrimmed).
std::string activePort(const Json& description) {
  // The port may be a plain string or an object with a name; both forms end up as one string. A
  // missing, blank or NUL-holding name counts as unconfirmed.
  auto found = description.find("active_port");
  const Json* port = found == description.end() ? nullptr : &*found;
  if (port && port->is_object()) {
    auto name = port->find("name");
    port = name == port->end() ? nullptr : &*name;
  }
  if (!port || !port->is_string()) throw FormatError(kUnconfirmed);
  const std::string text = port->get<std::string>();
  if (trim(text).empty() || text.find('\0') != std::string::npos) throw FormatError(kUnconfirmed);
  return text;
}

bool isHeadphone(const std::string& port) { return lower(port).find("headphone") != std::string::npos; }

// A port counts as offered unless it is marked unavailable, so an unknown or absent availability
// passes. An unavailable entry does not end the search, since a later one may have the same name.
bool offersPort(const Json& description, const std::string& target) {
  auto ports = description.find("ports");
  if (ports == description.end() || !(ports->is_array() || ports->is_object())) return false;
  for (const Json& port : *ports) {
    if (!port.is_object() || port.value("name", Json()) != target) continue;
    const Json availability = port.value("availability", Json());
    if (availability != "not available" && availability != "no") return true;
  }
  return false;
}

}  // namespace

// An empty runner selects the real process; passing one lets a caller replace it.
DiroCallAudioRouter::DiroCallAudioRouter(CallAudioRunner run, std::filesystem::path pactl)
    : run_(run ? std::move(run) : CallAudioRunner(&runCallAudioProcess)), pactl_(std::move(pactl)) {}

Task<std::string> DiroCallAudioRouter::pactl(std::vector<std::string> arguments) {
  CallAudioProcessResult result;
  try {
    result = co_await run_(pactl_, std::move(arguments), CallAudioRunOptions{});
  } catch (const std::exception&) {
    throw FormatError(kUnavailable);
  }
  // A program ended by a signal also lands here, as its code is 128 or more.
  if (result.exitCode != 0) throw FormatError(kUnavailable);
  co_return trim(result.stdoutText);
}

// Throws when the output is not a JSON array or lacks the sink, which makes describe try the text
// form.
Task<Json> DiroCallAudioRouter::describeFromJson(const std::string& sink) {
  std::vector<std::string> arguments{"--format=json", "list", "sinks"};
  const std::string text = co_await pactl(std::move(arguments));
  const Json listing = platform::parseJsonOrDiscarded(text);
  if (!listing.is_array()) throw FormatError("Unsupported native audio response");
  for (const Json& entry : listing) {
    if (entry.is_object() && entry.value("name", Json()) == sink) co_return entry;
  }
  throw FormatError("Native audio sink was not found");
}

// Rebuilds from the listing the same shape that the JSON form has, so the port helpers need not
// know the source. "[Out] Speaker: Speaker (priority 100, not available)" becomes the name "[Out]
// Speaker" with availability "not available".
Task<Json> DiroCallAudioRouter::describeFromText(const std::string& sink) {
  std::vector<std::string> arguments{"list", "sinks"};
  const std::string text = co_await pactl(std::move(arguments));
  const std::regex& namePattern = platform::diroPattern("^\\s*Name:\\s*" + escapeForPattern(sink) + "\\s*$");
  const std::regex& activePattern = platform::diroPattern("^\\s*Active Port:\\s*(.+?)\\s*$");
  const std::regex& portPattern = platform::diroPattern("^\\s*(\\[Out\\]\\s+[^:]+):\\s*(.+)$");
  // Blocks start at every line beginning "Sink #".
  std::vector<std::vector<std::string>> blocks(1);
  for (const std::string& line : lines(text)) {
    // The check for an empty block keeps a listing that opens with "Sink #" from leaving an empty
    // first block.
    if (line.rfind("Sink #", 0) == 0 && !blocks.back().empty()) blocks.emplace_back();
    blocks.back().push_back(line);
  }
  for (const auto& block : blocks) {
    if (std::none_of(block.begin(), block.end(), [&](const std::string& line) { return std::regex_match(line, namePattern); })) {
      continue;
    }
    std::optional<std::string> active;
    Json ports = Json::array();
    for (const std::string& line : block) {
      std::smatch match;
      if (!active && std::regex_match(line, match, activePattern)) active = match[1].str();
      if (std::regex_match(line, match, portPattern)) {
        const std::string state = lower(match[2].str());
        const char* availability = state.find("not available") != std::string::npos    ? "not available"
                                   : state.find("availability no") != std::string::npos ? "no"
                                                                                        : "unknown";
        ports.push_back(Json{{"name", trim(match[1].str())}, {"availability", availability}});
      }
    }
    if (!active || active->empty()) throw FormatError(kUnconfirmed);
    co_return Json{{"name", sink}, {"active_port", *active}, {"ports", ports}};
  }
  throw FormatError(kUnconfirmed);
}

// Tries JSON first, then text, and reports any final failure as an unconfirmed route. The inner
// handler only clears the value because C++ does not allow co_await inside a catch block. legacy_
// is set only once the text form has worked, so if both fail, JSON is tried again next time.
Task<Json> DiroCallAudioRouter::describe(std::string sink) {
  try {
    if (!legacy_) {
      std::optional<Json> decoded;
      try {
        decoded = co_await describeFromJson(sink);
      } catch (const FormatError&) {
        decoded.reset();
      }
      if (decoded) co_return std::move(*decoded);
    }
    Json described = co_await describeFromText(sink);
    // A pactl without a usable JSON form keeps not having one.
    legacy_ = true;
    co_return described;
  } catch (const std::exception&) {
    throw FormatError(kUnconfirmed);
  }
}

// A caller that has just described the sink passes the description on, which saves a pactl run.
Task<bool> DiroCallAudioRouter::switchTo(bool speaker, std::optional<Json> description) {
  if (!sink_) throw FormatError("No call audio session is active.");
  const std::string target = speaker ? kSpeakerPort : kEarpiecePort;
  if (!description) description = co_await describe(*sink_);
  if (!offersPort(*description, target)) throw FormatError("The requested call audio port is unavailable.");
  // Noted before the command runs, so that endNow still recognises this port as the router's own
  // if confirmation fails.
  requestedPort_ = target;
  if (activePort(*description) != target) {
    std::vector<std::string> arguments{"set-sink-port", *sink_, target};
    co_await pactl(std::move(arguments));
    const std::optional<std::string> previous = currentPort_;
    // Assumed to have moved before it is confirmed. If describing throws, the new port stays on
    // record; if the sink turns out to be on the previous port, the record is set back.
    currentPort_ = target;
    const std::string now = activePort(co_await describe(*sink_));
    if (now != target) {
      if (now == previous) currentPort_ = previous;
      throw FormatError(kUnconfirmed);
    }
  }
  currentPort_ = target;
  co_return speaker;
}

Task<bool> DiroCallAudioRouter::beginCall() {
  return queue_.run([this] { return beginNow(); });
}

Task<bool> DiroCallAudioRouter::beginNow() {
  std::optional<Json> description;
  if (!sink_) {
    std::vector<std::string> arguments{"get-default-sink"};
    const std::string name = co_await pactl(std::move(arguments));
    // The explicit length 3 keeps the NUL in the set of refused characters; a plain literal would
    // end before it.
    if (name.empty() || name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
      throw FormatError("The default call audio sink is unavailable.");
    }
    description = co_await describe(name);
    const std::string active = activePort(*description);
    // The call is remembered only after the sink has been described, so an earlier failure leaves
    // no half-begun call.
    sink_ = name;
    originalPort_ = active;
    currentPort_ = active;
    // Headphones in use are left alone, and the result is false, meaning no speaker.
    if (isHeadphone(active)) {
      routeTaken_ = true;
      co_return false;
    }
  } else {
    description = co_await describe(*sink_);
    const std::string active = activePort(*description);
    if (isHeadphone(active)) co_return false;
    // Beginning again during a call changes nothing if the port is still the one the router knows,
    // so a chosen speaker stays on. If the port has changed since, the earpiece is selected again
    // below.
    if (routeTaken_ && active == currentPort_) co_return active == kSpeakerPort;
  }
  const bool speaker = co_await switchTo(false, std::move(description));
  // Set only after a successful switch, so a failed begin is tried in full next time.
  routeTaken_ = true;
  co_return speaker;
}

Task<bool> DiroCallAudioRouter::setSpeaker(bool on) {
  return queue_.run([this, on]() -> Task<bool> {
    co_await switchTo(on, std::nullopt);
    co_return on;
  });
}

Task<void> DiroCallAudioRouter::endCall() {
  return queue_.run([this] { return endNow(); });
}

Task<void> DiroCallAudioRouter::endNow() {
  if (!sink_ || !originalPort_) {
    reset();
    co_return;
  }
  std::exception_ptr failure;
  try {
    const std::string active = activePort(co_await describe(*sink_));
    // A port the router neither chose nor found at the start was set by something else, and is
    // left as it is.
    const bool ours = active == currentPort_ || active == requestedPort_ || active == originalPort_;
    if (ours && active != *originalPort_) {
      std::vector<std::string> arguments{"set-sink-port", *sink_, *originalPort_};
      co_await pactl(std::move(arguments));
      if (activePort(co_await describe(*sink_)) != *originalPort_) {
        throw FormatError("Media audio route could not be restored.");
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The router forgets the call either way: the next one starts from the sink's default again.
  reset();
  if (failure) std::rethrow_exception(failure);
}

void DiroCallAudioRouter::reset() {
  sink_.reset();
  originalPort_.reset();
  currentPort_.reset();
  requestedPort_.reset();
  routeTaken_ = false;
}

}  // namespace diro::sound
