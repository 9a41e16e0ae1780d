#include "sound_test_files.h"

#include <gio/gio.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace diro::sound_test {
namespace {

std::string takeBytes(GBytes* bytes) {
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "diro-sound-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ToolRun runTool(const std::vector<std::string>& argv) {
  std::vector<const char*> args;
  for (const std::string& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(args.data(),
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE), &error);
  if (!process) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start " + argv.front() + ": " + message);
  }
  GBytes* out = nullptr;
  GBytes* err = nullptr;
  ToolRun run;
  if (!g_subprocess_communicate(process, nullptr, nullptr, &out, &err, &error)) {
    run.errors = error->message;
    g_error_free(error);
  }
  g_subprocess_wait(process, nullptr, nullptr);
  run.exitCode = g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
  run.output = takeBytes(out);
  run.errors += takeBytes(err);
  g_object_unref(process);
  return run;
}

void writeSineWav(const std::filesystem::path& path, double frequency, double amplitude, double seconds, int rate) {
  const ToolRun run = runTool({"/usr/bin/sox", "-n", "-r", std::to_string(rate), "-c", "2", "-b", "16",
                               path.string(), "synth", std::to_string(seconds), "sine", std::to_string(frequency),
                               "vol", std::to_string(amplitude)});
  if (run.exitCode != 0) throw std::runtime_error("sox failed: " + run.errors);
}

std::vector<int16_t> wavSamples(const std::filesystem::path& path) {
  const ToolRun run = runTool({"/usr/bin/sox", path.string(), "-t", "raw", "-e", "signed-integer", "-b", "16",
                               "-L", "-"});
  if (run.exitCode != 0) throw std::runtime_error("sox failed: " + run.errors);
  std::vector<int16_t> samples(run.output.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto lo = static_cast<unsigned char>(run.output[2 * i]);
    const auto hi = static_cast<unsigned char>(run.output[2 * i + 1]);
    samples[i] = static_cast<int16_t>(lo | hi << 8);
  }
  return samples;
}

double peakFrom(const std::vector<int16_t>& samples, std::size_t skip) {
  double peak = 0.0;
  for (std::size_t i = skip; i < samples.size(); ++i) peak = std::max(peak, std::fabs(samples[i] / 32768.0));
  return peak;
}

}  // namespace diro::sound_test
