// The installed sound package's manifest: any text is read strictly (the duplicate-key scan,
// then every rule of the manifest) against the files it names itself, so that the last check
// can pass, and either gives a library or fails with FormatError.
#include <diro/platform/errors.h>
#include <diro/sound/os_sound_manifest.h>

#include <diro/platform/json.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

// The "path" texts anywhere below the manifest's themes.
void collectPaths(const diro::platform::Json& value, std::set<std::string>& paths) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if (key == "path" && member.is_string()) paths.insert(member.get<std::string>());
      collectPaths(member, paths);
    }
  } else if (value.is_array()) {
    for (const auto& member : value) collectPaths(member, paths);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::set<std::string> installed;
  const diro::platform::Json parsed = diro::platform::parseJsonOrDiscarded(text);
  if (!parsed.is_discarded() && parsed.is_object() && parsed.contains("themes")) collectPaths(parsed["themes"], installed);
  try {
    const auto library = diro::sound::DiroOsSoundLibrary::parse(text, installed);
    for (const auto& [theme, manifest] : library.themes()) {
      for (std::size_t event = 0; event < diro::sound::kDiroOsSoundEventCount; ++event) {
        for (const auto& asset : manifest.assetsFor(static_cast<diro::sound::DiroOsSoundEvent>(event))) {
          if (!diro::sound::isSafeRelativeSoundPath(asset.path)) __builtin_trap();
        }
      }
    }
  } catch (const diro::FormatError&) {
  }
  return 0;
}
