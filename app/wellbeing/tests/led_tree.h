/*
 * Builds a temporary directory with red, green and blue indicator folders, each holding a trigger,
 * a brightness and a maximum. Tests give root() to the light code, spoil single files with put()
 * and compare the result through shown().
 */
#pragma once

// A temporary LED class directory with the three indicators, as the kernel lays it out.

#include <diro/testing/temporary_directory.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace diro::wellbeing::testing {

class LedTree {
 public:
  LedTree() {
    add("red", "17");
    add("green", "3");
    add("blue", "0");
  }
  const std::filesystem::path& root() const { return dir_.path(); }
  std::filesystem::path file(const std::string& led, const char* name) const {
    return dir_.path() / (led + ":indicator") / name;
  }
  // The temporary stream closes at the end of the statement, so the text is in the file once this
  // returns.
  void put(const std::string& led, const char* name, const std::string& text) const {
    std::ofstream(file(led, name), std::ios::binary | std::ios::trunc) << text;
  }
  // Line ends are kept, and a missing file reads as an empty text.
  std::string read(const std::string& led, const char* name = "brightness") const {
    std::ifstream in(file(led, name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // "R G B": the three brightness files.
  std::string shown() const { return read("red") + " " + read("green") + " " + read("blue"); }

 private:
  void add(const std::string& led, const std::string& brightness) {
    std::filesystem::create_directories(file(led, "trigger").parent_path());
    put(led, "trigger", "[none] timer heartbeat\n");
    put(led, "brightness", brightness + "\n");
    put(led, "max_brightness", "255\n");
  }
  // Initialised before the constructor's body runs, which add() relies on.
  diro::testing::TemporaryDirectory dir_{"diro-leds"};
};

}  // namespace diro::wellbeing::testing
