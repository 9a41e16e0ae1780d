/*
 * Turns the text of a sound manifest into a DiroOsSoundLibrary, or throws at the first rule it
 * breaks, and then answers which assets an event plays. Parsing goes from the outside in: repeated
 * keys, JSON syntax, header fields, the events' policies, and last each theme's variations, with
 * paths and bytes totalled across all themes. The event table is the authority throughout,
 * supplying the expected keys, policies and variation counts. A library is built only after the
 * manifest's paths equal the set of installed files, so lookups need not repeat these checks.
 * assetsFor gives the assets listed for an event, while playbackAssetsFor may substitute another
 * event's sound.
 */
#include <diro/sound/os_sound_manifest.h>

#include "json_duplicate_key_scanner.h"

#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

namespace diro::sound {
namespace {

using platform::Json;

[[noreturn]] void fail(const std::string& message) { throw FormatError(message); }

// True when `object` has exactly these keys.
template <class Keys>
bool hasExactKeys(const Json& object, const Keys& keys) {
  // Equal sizes plus every key present leave no room for an unknown field, provided that keys
  // itself has no repeats.
  if (object.size() != std::size(keys)) return false;
  for (const auto& key : keys) {
    if (!object.contains(key)) return false;
  }
  return true;
}

bool hasExactKeys(const Json& object, std::initializer_list<std::string_view> keys) {
  // A braced list cannot be deduced as Keys, hence this overload. The explicit template argument
  // selects the template; a plain call would pick this overload again and recurse without end.
  return hasExactKeys<std::initializer_list<std::string_view>>(object, keys);
}

// An object with exactly `keys`, or the error naming `label`. Keys of decoded JSON are always
// strings, so the non-string-key case cannot arise here.
template <class Keys>
const Json& requireShape(const Json& value, const std::string& label, const Keys& keys) {
  if (!value.is_object()) fail(label + " must be an object");
  if (!hasExactKeys(value, keys)) fail(label + " has missing or unknown fields");
  return value;
}

const Json& requireShape(const Json& value, const std::string& label, std::initializer_list<std::string_view> keys) {
  return requireShape<std::initializer_list<std::string_view>>(value, label, keys);
}

std::vector<std::string_view> allWireNames() {
  std::vector<std::string_view> names;
  for (const DiroOsSoundEventFields& fields : allOsSoundEvents()) names.push_back(fields.wireName);
  return names;
}

bool numberEquals(const Json& value, double expected) {
  // Compares by value, so 1 and 1.0 both pass as version 1, unlike integerOf, which refuses a
  // number written as a decimal.
  return value.is_number() && value.get<double>() == expected;
}

std::size_t requiredVariations(int version, const DiroOsSoundEventFields& fields) {
  // For navigationForward, with base count 2 and extended, this gives 2 under version 1 and 2 + 3
  // = 5 under version 2. The extra ones come after the base ones, which playbackAssetsFor relies
  // on.
  return static_cast<std::size_t>(fields.variationCount) + ((version == 2 && fields.extended) ? 3 : 0);
}

bool hasPrefix(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool hasSuffix(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The value when it is an integer that fits 64 bits; a number with a fraction part, or written
// as a decimal, is not one.
std::optional<std::int64_t> integerOf(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  // A value above the signed maximum would turn negative in the conversion below, so it is refused
  // first.
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::nullopt;
  }
  return value.get<std::int64_t>();
}

// ^[0-9a-f]{64}$
bool isLowerHexDigest(std::string_view text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Reads one variation of `theme`'s list, in the order path, digest, size, duration, gain.
DiroOsSoundAsset readVariation(const Json& value, DiroOsSoundTheme theme, const std::string& label) {
  // Must come first, because the reads below index the object without asking whether the key
  // exists.
  requireShape(value, label, {"path", "sha256", "bytes", "durationMs", "gainDb"});
  const Json& path = value["path"];
  if (!path.is_string()) fail("OS sound asset path is unsafe");
  const std::string& pathText = path.get_ref<const std::string&>();
  // The slash belongs to the prefix: without it "awakened/a.wav" would count as a file of the
  // awake theme.
  const std::string themePrefix = std::string(themeId(theme)) + "/";
  if (!isSafeRelativeSoundPath(pathText) || !hasPrefix(pathText, themePrefix) || !hasSuffix(pathText, ".wav")) {
    fail("OS sound asset path is unsafe");
  }
  const Json& sha256 = value["sha256"];
  if (!sha256.is_string() || !isLowerHexDigest(sha256.get_ref<const std::string&>())) {
    fail("OS sound asset SHA-256 is invalid");
  }
  const std::optional<std::int64_t> bytes = integerOf(value["bytes"]);
  if (!bytes || *bytes < 45) fail("OS sound asset byte count is invalid");
  const std::optional<std::int64_t> duration = integerOf(value["durationMs"]);
  // Both limits are accepted values. The duration is checked here but not kept in the returned
  // asset.
  if (!duration || *duration < 60 || *duration > 3900) fail("OS sound asset duration is invalid");
  const Json& gain = value["gainDb"];
  if (!gain.is_number()) fail("OS sound asset gain is invalid");
  const double gainDb = gain.get<double>();
  // The finite test is needed for NaN, which compares false with both limits and would otherwise
  // pass.
  if (!std::isfinite(gainDb) || gainDb < -24.0 || gainDb > 6.0) fail("OS sound asset gain is invalid");
  return DiroOsSoundAsset{pathText, sha256.get<std::string>(), *bytes, gainDb};
}

Json decode(std::string_view text) {
  try {
    return platform::parseJsonExplainingFaults(text);
  } catch (const FormatError&) {
    // A FormatError already explains the fault and passes unchanged; whatever else the decoder
    // throws becomes one, so callers have a single type to handle.
    throw;
  } catch (...) {
    fail("OS sound manifest is not valid JSON");
  }
}

}  // namespace

bool isSafeRelativeSoundPath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  // Walks the segments between slashes. For "awake/a.wav" it checks "awake", then "a.wav", and
  // stops when start passes the end; "awake//a.wav" fails on the empty segment between the
  // slashes.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

DiroOsSoundLibrary DiroOsSoundLibrary::parse(std::string_view text, const std::set<std::string>& installedFiles) {
  // Works on the raw text, because a repeated key can no longer be seen once the text is decoded.
  detail::scanForDuplicateKeys(text);
  const Json manifest = decode(text);

  requireShape(manifest, "manifest", {"version", "maximumBytes", "format", "events", "themes"});
  const Json& versionValue = manifest["version"];
  int version = 0;
  if (numberEquals(versionValue, 1)) version = 1;
  else if (numberEquals(versionValue, 2)) version = 2;
  else fail("OS sound manifest version must be 1 or 2");
  // The manifest has to state the same ceiling as the constant, so changing the constant
  // invalidates existing manifests.
  if (!numberEquals(manifest["maximumBytes"], static_cast<double>(kDiroOsSoundMaximumBytes))) {
    fail("OS sound byte ceiling is invalid");
  }

  const Json& format = requireShape(manifest["format"], "manifest format", {"container", "codec", "sampleRate", "channels"});
  if (format["container"] != "wav" || format["codec"] != "pcm_s16le" || !numberEquals(format["sampleRate"], 48000) ||
      !numberEquals(format["channels"], 1)) {
    fail("OS sound manifest format is invalid");
  }

  const std::vector<std::string_view> wireNames = allWireNames();
  const Json& events = requireShape(manifest["events"], "manifest events", wireNames);
  for (const DiroOsSoundEventFields& fields : allOsSoundEvents()) {
    const std::string name(fields.wireName);
    const Json& entry = requireShape(events[name], "event " + name, {"channel", "category", "priority"});
    if (entry["channel"] != memberName(fields.channel) || entry["category"] != memberName(fields.category) ||
        entry["priority"] != memberName(fields.priority)) {
      fail("Manifest policy does not match " + name);
    }
  }

  const Json& themes = requireShape(manifest["themes"], "manifest themes", {"awake", "lucid", "dreaming"});
  // Shared by all themes and events, so one file cannot serve two variations.
  std::set<std::string> seenPaths;
  std::int64_t totalBytes = 0;
  auto parsed = std::make_shared<std::map<DiroOsSoundTheme, DiroOsSoundThemeManifest>>();
  for (DiroOsSoundTheme theme : kPackagedOsSoundThemes) {
    const std::string id(themeId(theme));
    const Json& themeObject = requireShape(themes[id], std::string(themeLabel(theme)) + " theme", wireNames);
    std::array<DiroOsSoundAssetList, kDiroOsSoundEventCount> lists;
    for (const DiroOsSoundEventFields& fields : allOsSoundEvents()) {
      const std::string name(fields.wireName);
      const Json& variations = themeObject[name];
      const std::size_t required = requiredVariations(version, fields);
      if (!variations.is_array() || variations.size() != required || variations.empty() || variations.size() > 6) {
        fail("Variation coverage is invalid for " + id + "/" + name);
      }
      DiroOsSoundAssetList& list = lists[static_cast<std::size_t>(fields.event)];
      for (std::size_t index = 0; index < variations.size(); ++index) {
        const std::string label = id + "/" + name + " variation " + std::to_string(index + 1);
        DiroOsSoundAsset asset = readVariation(variations[index], theme, label);
        if (!seenPaths.insert(asset.path).second) fail("OS sound asset path is duplicated");
        // Subtracting from the ceiling avoids overflow: a single byte count may be close to the
        // 64-bit maximum, and adding it to the total first could wrap. The total never exceeds the
        // ceiling, so the difference is not negative.
        if (asset.bytes > kDiroOsSoundMaximumBytes - totalBytes) fail("OS sound library exceeds 200 MB");
        totalBytes += asset.bytes;
        list.push_back(std::move(asset));
      }
    }
    parsed->emplace(theme, DiroOsSoundThemeManifest(std::move(lists)));
  }

  // Set equality works both ways: a listed file that is not installed fails, and so does an
  // installed one that no variation lists. The paths must have the form "awake/name.wav".
  if (seenPaths != installedFiles) fail("OS sound package contains a missing or orphan asset");
  return DiroOsSoundLibrary(version, std::move(parsed));
}

// A theme without its own manifest, such as one that is not packaged, falls back to awake. The
// reference points into the library's map or at the static empty list, so it must not be used
// after the library's data is gone.
const DiroOsSoundAssetList& DiroOsSoundLibrary::assetsFor(DiroOsSoundTheme theme, DiroOsSoundEvent event) const {
  auto found = themes_->find(theme);
  if (found == themes_->end()) found = themes_->find(DiroOsSoundTheme::awake);
  static const DiroOsSoundAssetList kNone;
  if (found == themes_->end()) return kNone;
  return found->second.assetsFor(event);
}

// Returns a copy, since the list may be put together from several themes. Version 1 plays each
// event's own assets. Version 2 does so for critical and attention events, the privacy category,
// the call channel, and navigationSwitched in a packaged theme; sliderTick, by contrast, gets a
// navigation_forward sound.
DiroOsSoundAssetList DiroOsSoundLibrary::playbackAssetsFor(DiroOsSoundTheme theme, DiroOsSoundEvent event) const {
  const DiroOsSoundAssetList& assets = assetsFor(theme, event);
  if (version_ == 1) return assets;
  const DiroOsSoundPolicy rule = policy(event);
  if (rule.priority == DiroOsSoundPriority::critical || rule.priority == DiroOsSoundPriority::attention ||
      rule.category == DiroOsSoundCategory::privacy || rule.channel == DiroOsSoundChannel::call) {
    return assets;
  }
  if (event == DiroOsSoundEvent::navigationSwitched && isPackaged(theme)) return assets;

  // Everything else plays the last base variation of "navigation_forward".
  const std::size_t base = static_cast<std::size_t>(fieldsOf(DiroOsSoundEvent::navigationForward).variationCount);
  auto lastBaseOf = [&](DiroOsSoundTheme source, DiroOsSoundAssetList& into) {
    const DiroOsSoundAssetList& forward = assetsFor(source, DiroOsSoundEvent::navigationForward);
    // With base count 2 this takes index 1, not the last of the five entries in a version 2 list.
    // A shorter list adds nothing, so the result can be empty.
    if (forward.size() >= base) into.push_back(forward[base - 1]);
  };
  DiroOsSoundAssetList list;
  if (theme == DiroOsSoundTheme::luminous) {
    // Luminous gets one candidate from each packaged theme, in the order of that list.
    for (DiroOsSoundTheme source : kPackagedOsSoundThemes) lastBaseOf(source, list);
  } else {
    lastBaseOf(theme == DiroOsSoundTheme::smooth ? DiroOsSoundTheme::awake : theme, list);
  }
  return list;
}

}  // namespace diro::sound
