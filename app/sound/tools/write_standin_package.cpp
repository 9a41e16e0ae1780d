// Writes the stand-in OS sound package: short generated tones for every packaged theme and
// event, their manifest, receipts and a licence. The real package is built outside this
// repository; the stand-in lets OS sounds start (and be heard) in builds without it.
//
//   diro_sound_standin <package root>

#include <diro/testing/generated_sound_package.h>

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: diro_sound_standin <package root>\n";
    return 2;
  }
  try {
    const std::filesystem::path root = argv[1];
    // Nothing of an earlier package may remain: the inspection refuses any extra file.
    std::filesystem::remove_all(root);
    diro::testing::GeneratedSoundPackage(1).writeTo(root);
  } catch (const std::exception& error) {
    std::cerr << "The stand-in sound package could not be written: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
