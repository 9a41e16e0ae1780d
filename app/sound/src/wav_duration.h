#pragma once

// The playing time of a PCM WAV file from its header (the data chunk's size over the format's
// byte rate), without reading the samples; none for a file that is not a readable WAV.

#include <chrono>
#include <filesystem>
#include <optional>

namespace diro::sound::detail {

std::optional<std::chrono::milliseconds> wavDuration(const std::filesystem::path& file);

}  // namespace diro::sound::detail
