// Writes the stand-in emblem mesh to the path given, atomically (a temporary file renamed).

#include <diro/dashboard/aleph_mesh.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: diro_aleph_stand_in <output.glb>\n";
    return 2;
  }
  const std::filesystem::path target = argv[1];
  const std::filesystem::path temporary = target.string() + ".tmp";
  const std::vector<std::uint8_t> bytes = diro::dashboard::standInAlephGlb();
  // The stand-in must be what the emblem reads: check it before it replaces anything.
  (void)diro::dashboard::AlephMesh::parse(bytes);
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      std::cerr << "Cannot write " << temporary << "\n";
      return 1;
    }
  }
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::cerr << "Cannot put " << target << " in place: " << error.message() << "\n";
    return 1;
  }
  return 0;
}
