#pragma once

// Stand-ins for the camera's tools in a FakeToolDirectory: media-ctl appends each argument
// on a line of its own and "--" to media-ctl.log; chmod appends the mode it found, the mode it
// was asked for and the path to chmod.log (and changes nothing); gst-launch-1.0 writes its
// arguments to gst-arguments, the canned stream "stream.jpg", a line on standard error, then
// runs its ending (by default on until it is stopped); on SIGINT it "finalises" the video
// named by location= and exits 0.

#include <diro/testing/fake_tools.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace diro::devices::testing_camera {

// A small stand-in for a JPEG picture.
inline std::string fakeJpeg(char fill) { return "\xFF\xD8" + std::string(40, fill) + "\xFF\xD9"; }

inline const std::string kRunsOn = "while :; do sleep 0.02; done";

inline std::string captureScript(const std::filesystem::path& dir, const std::string& ending = kRunsOn) {
  return "dir='" + dir.string() + "'\n"
         "printf '%s\\n' \"$@\" > \"$dir/gst-arguments\"\n"
         "location=\n"
         "for a do case \"$a\" in location=*) location=${a#location=} ;; esac; done\n"
         "trap 'printf \"fake mp4\" > \"$location\"; exit 0' INT\n"
         "cat \"$dir/stream.jpg\"\n"
         "printf 'Setting pipeline to PLAYING\\n' >&2\n" +
         ending + "\n";
}

inline void writeCameraTools(const testing::FakeToolDirectory& tools, const std::string& stream) {
  const std::string dir = tools.directory().string();
  tools.addShellTool("media-ctl", "for a do printf '%s\\n' \"$a\"; done >> '" + dir + "/media-ctl.log'\n"
                                  "echo -- >> '" + dir + "/media-ctl.log'\n");
  tools.addShellTool("chmod", "printf '%s %s\\n' \"$(stat -c %a \"$2\")\" \"$1:$2\" >> '" + dir + "/chmod.log'\n");
  tools.addShellTool("gst-launch-1.0", captureScript(tools.directory()));
  std::ofstream(tools.directory() / "stream.jpg", std::ios::binary) << stream;
}

}  // namespace diro::devices::testing_camera
