/*
 * Asks pactl for sinks, streams and modules and brings both of its output forms into the same kind
 * of JSON entries. list tries the JSON form first and falls back to parsing the text form; modules
 * then fills in missing indexes from the short listing. The free functions that read an entry give
 * none for a missing or oddly typed field, so callers can compare without checking types. A failed
 * command surfaces as StateError, which list relies on to choose the fallback.
 */
#include <diro/sound/sound_inventory.h>

#include <diro/platform/errors.h>
#include <diro/platform/pattern_cache.h>

#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <utility>

namespace diro::sound {
namespace {

std::string trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  // Empty parts are kept so that columns hold their places: "a,,b" split at the comma gives three
  // parts, and an empty text gives one empty part.
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::string escapeForPattern(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The entry keys the text form's "Key: value" lines map to; other keys are not read.
const std::map<std::string, std::string>& textKeys() {
  static const std::map<std::string, std::string> keys{{"name", "name"},   {"argument", "argument"},
                                                       {"driver", "driver"}, {"owner module", "owner_module"},
                                                       {"client", "client"}, {"sink", "sink"}};
  return keys;
}

// The JSON form of a listing, or none when it is not an array of objects.
std::optional<DiroSoundEntries> decodeListing(const std::string& text) {
  platform::Json decoded = platform::parseJsonOrDiscarded(text);
  if (decoded.is_discarded() || !decoded.is_array()) return std::nullopt;
  DiroSoundEntries entries;
  for (platform::Json& element : decoded) {
    // One element of another type rejects the whole listing, and list then uses the text form.
    if (!element.is_object()) return std::nullopt;
    entries.push_back(std::move(element));
  }
  return entries;
}

}  // namespace

std::optional<long long> parseSoundInteger(const std::string& text) {
  // A lone "-" leaves at on 0 and then fails the digit check, so it gives none.
  std::size_t at = text.size() > 1 && text[0] == '-' ? 1 : 0;
  // Eighteen digits fit in a long long, so std::stoll below cannot overflow.
  if (at == text.size() || text.size() - at > 18) return std::nullopt;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  }
  return std::stoll(text);
}

std::optional<std::string> indexText(const DiroSoundEntry& entry, const char* key) {
  auto found = entry.find(key);
  if (found == entry.end()) return std::nullopt;
  // Number and text forms come out alike: 42 and "42" both give "42". Other types, such as a
  // boolean, give none.
  if (found->is_number_integer()) return std::to_string(found->get<long long>());
  if (found->is_string()) return found->get<std::string>();
  return std::nullopt;
}

std::optional<std::string> soundProperty(const DiroSoundEntry& entry, const char* key) {
  auto properties = entry.find("properties");
  if (properties == entry.end() || !properties->is_object()) return std::nullopt;
  auto found = properties->find(key);
  if (found == properties->end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

DiroSoundInventory::DiroSoundInventory(std::filesystem::path pactl, CallAudioRunner run, OwnerIdentity identity)
    : pactl_(std::move(pactl)), run_(std::move(run)), identity_(std::move(identity)) {}

platform::Task<std::string> DiroSoundInventory::pactl(std::vector<std::string> arguments) const {
  CallAudioProcessResult result = co_await run_(pactl_, std::move(arguments), CallAudioRunOptions{});
  // The tool's own error text stays out: it may name devices and is no help to the user.
  if (result.exitCode != 0) throw StateError("Audio command failed");
  co_return trim(result.stdoutText);
}

platform::Task<std::string> DiroSoundInventory::defaultSink() const {
  std::vector<std::string> arguments{"get-default-sink"};
  co_return co_await pactl(std::move(arguments));
}

platform::Task<void> DiroSoundInventory::moveSinkInput(std::string sinkInput, std::string target) const {
  std::vector<std::string> arguments{"move-sink-input", std::move(sinkInput), std::move(target)};
  co_await pactl(std::move(arguments));
}

platform::Task<void> DiroSoundInventory::unloadModule(long long module) const {
  std::vector<std::string> arguments{"unload-module", std::to_string(module)};
  co_await pactl(std::move(arguments));
}

platform::Task<DiroSoundEntries> DiroSoundInventory::list(std::string kind) const {
  std::optional<DiroSoundEntries> entries;
  // Two cases lead to the text form: a failed command, caught here, and output that decodeListing
  // rejects, which leaves entries empty. Exceptions other than StateError pass through to the
  // caller.
  try {
    std::vector<std::string> arguments{"--format=json", "list", kind};
    entries = decodeListing(co_await pactl(std::move(arguments)));
  } catch (const StateError&) {
    // A pactl that does not know the JSON form fails; the text form below is the fallback.
  }
  if (entries) co_return std::move(*entries);
  std::vector<std::string> arguments{"list", kind};
  const std::string text = co_await pactl(std::move(arguments));
  co_return legacyList(kind, text);
}

DiroSoundEntries DiroSoundInventory::legacyList(const std::string& kind, const std::string& text) {
  static const std::map<std::string, std::string> headers{
      {"sinks", "Sink"}, {"sink-inputs", "Sink Input"}, {"modules", "Module"}};
  auto header = headers.find(kind);
  if (header == headers.end()) throw StateError("Unsupported inventory");
  // For sinks the pattern is "Sink #" plus digits, so "Sink Input #5" does not match it. Text
  // after the digits is allowed, because the search need not reach the line's end.
  const std::regex& headerPattern =
      platform::diroPattern("^" + escapeForPattern(header->second) + " #(\\d+)", true, false);
  // The key stops before the first "=", so a value may hold more of them. The lazy value leaves a
  // closing quote to the optional last part: application.name = "Music" gives application.name and
  // Music.
  const std::regex& propertyPattern = platform::diroPattern("^([^=]+?)\\s*=\\s*\"?(.*?)\"?$", true, false);
  const std::regex& fieldPattern = platform::diroPattern("^([^:]+):\\s*(.*)$", true, false);

  DiroSoundEntries entries;
  bool propertiesOpen = false;
  for (const std::string& line : split(text, '\n')) {
    std::smatch match;
    if (std::regex_search(line, match, headerPattern)) {
      entries.push_back(platform::Json{{"index", std::stoll(match[1].str())}});
      propertiesOpen = false;
      continue;
    }
    // Lines before the first header belong to no entry.
    if (entries.empty()) continue;
    DiroSoundEntry& entry = entries.back();
    // match holds iterators into the text it was run on, so the trimmed copy needs a name that
    // outlives the uses below.
    const std::string trimmed = trim(line);
    if (trimmed == "Properties:") {
      entry["properties"] = platform::Json::object();
      propertiesOpen = true;
      continue;
    }
    if (propertiesOpen) {
      // The block is its lines indented by two tabs: the first other non-empty line ends it.
      if (line.rfind("\t\t", 0) == 0 && std::regex_match(trimmed, match, propertyPattern)) {
        entry["properties"][trim(match[1].str())] = match[2].str();
        continue;
      }
      // There is no continue here: the line that ends the block may itself be a field and is tried
      // below.
      if (!trimmed.empty()) propertiesOpen = false;
    }
    if (std::regex_match(trimmed, match, fieldPattern)) {
      std::string key = match[1].str();
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // "Owner Module: 7" arrives as "owner module" and is stored as owner_module with the text
      // "7"; a key outside the table is dropped.
      auto mapped = textKeys().find(key);
      if (mapped != textKeys().end()) entry[mapped->second] = match[2].str();
    }
  }
  return entries;
}

platform::Task<DiroSoundEntries> DiroSoundInventory::modules() const {
  DiroSoundEntries entries = co_await list("modules");
  bool complete = true;
  // One entry without an index is enough to ask for the short listing; entries that have theirs
  // keep it.
  for (const DiroSoundEntry& entry : entries) complete = complete && entry.contains("index");
  if (complete) co_return entries;

  // The JSON form of some pactl versions leaves module indexes out; the short listing has them,
  // one line per module: index, name, argument (tab-separated).
  std::vector<std::string> arguments{"list", "short", "modules"};
  const std::string shortListing = co_await pactl(std::move(arguments));
  std::map<std::pair<std::string, std::string>, std::vector<long long>> candidates;
  for (const std::string& line : split(shortListing, '\n')) {
    const std::vector<std::string> columns = split(line, '\t');
    if (columns.size() < 3) continue;
    if (std::optional<long long> index = parseSoundInteger(columns[0])) {
      // Equal modules share a key, so their indexes collect in listing order.
      candidates[{columns[1], columns[2]}].push_back(*index);
    }
  }
  std::set<long long> taken;
  for (DiroSoundEntry& entry : entries) {
    if (entry.contains("index")) continue;
    auto name = entry.find("name");
    auto argument = entry.find("argument");
    if (name == entry.end() || argument == entry.end() || !name->is_string() || !argument->is_string()) continue;
    auto pair = candidates.find({name->get<std::string>(), argument->get<std::string>()});
    if (pair == candidates.end()) continue;
    // Equal modules take the short listing's indexes in order; one without a free index has none.
    for (long long index : pair->second) {
      // insert reports false for an index already given out. With indexes 7 and 9 for three equal
      // modules, the first gets 7, the second 9 and the third none.
      if (taken.insert(index).second) {
        entry["index"] = index;
        break;
      }
    }
  }
  co_return entries;
}

platform::Task<std::string> DiroSoundInventory::physical(const DiroSoundEntries& sinks) const {
  const std::string name = co_await defaultSink();
  bool listed = false;
  for (const DiroSoundEntry& sink : sinks) listed = listed || indexText(sink, "name") == name;
  // The name becomes part of a module argument: white space or a quote would split or escape it.
  const bool safe = name.find_first_of(" \t\r\n\f\v\"'") == std::string::npos;
  // An empty default name fails the prefix test, so a missing default is refused here as well.
  if (name.rfind("alsa_output.", 0) != 0 || !listed || !safe) {
    throw StateError("Physical default output required");
  }
  co_return name;
}

bool DiroSoundInventory::eligible(const DiroSoundEntry& sinkInput) {
  auto properties = sinkInput.find("properties");
  if (properties == sinkInput.end() || !properties->is_object()) return false;
  // A stream without a role passes, since none differs from both call roles. The presence of
  // filter.apply is enough to refuse, whatever its value.
  const std::optional<std::string> role = soundProperty(sinkInput, "media.role");
  return indexText(sinkInput, "driver") == "protocol-native.c" && role != "phone" && role != "communication" &&
         !properties->contains("filter.apply");
}

std::optional<std::string> DiroSoundInventory::id(const DiroSoundEntry& sinkInput) const {
  std::optional<std::string> owner = identity_(sinkInput);
  if (!owner) return std::nullopt;
  // Index 12, client 34 and owner 4321:98765 give "12:34:4321:98765". A missing index or client
  // leaves its part empty but keeps the colon.
  return indexText(sinkInput, "index").value_or("") + ":" + indexText(sinkInput, "client").value_or("") + ":" + *owner;
}

}  // namespace diro::sound
