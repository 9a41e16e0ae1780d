// Writes the colour catalogue's family files and manifest into the directory named by its one
// argument: "family-00.bin" to "family-12.bin" hold each family's RGB values in ascending order
// as 32-bit little-endian integers, and "manifest.json" the families' counts. Every file is
// written beside its name and renamed into place, so an interrupted build leaves none half
// written.

#include <diro/paint/ostrel_color_family.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using diro::paint::kOstrelColorFamilies;

bool writeFile(const std::filesystem::path& target, const std::string& bytes) {
  std::filesystem::path partial = target;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.good()) return false;
  }
  std::error_code error;
  std::filesystem::rename(partial, target, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  std::array<std::string, kOstrelColorFamilies> files;
  for (std::uint32_t rgb = 0; rgb <= 0xFFFFFF; ++rgb) {
    std::string& file = files[static_cast<std::size_t>(diro::paint::diroOstrelColorFamily(rgb))];
    const char record[4] = {static_cast<char>(rgb & 0xFF), static_cast<char>((rgb >> 8) & 0xFF),
                            static_cast<char>((rgb >> 16) & 0xFF), 0};
    file.append(record, 4);
  }
  std::string manifest = "{\"version\":1,\"complete\":true,\"count\":16777216,\"families\":[";
  for (int f = 0; f < kOstrelColorFamilies; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "family-%02d.bin", f);
    if (!writeFile(folder / name, files[static_cast<std::size_t>(f)])) {
      std::fprintf(stderr, "Could not write %s\n", (folder / name).c_str());
      return 1;
    }
    manifest += (f ? ",{" : "{") + std::string("\"family\":") + std::to_string(f) + ",\"name\":\"" +
                std::string(diro::paint::kOstrelColorFamilyNames[static_cast<std::size_t>(f)]) +
                "\",\"count\":" + std::to_string(files[static_cast<std::size_t>(f)].size() / 4) + "}";
  }
  manifest += "]}\n";
  if (!writeFile(folder / "manifest.json", manifest)) {
    std::fprintf(stderr, "Could not write %s\n", (folder / "manifest.json").c_str());
    return 1;
  }
  return 0;
}
