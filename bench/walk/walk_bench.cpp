/*
 * Gives a benchmark process a throwaway home and starts GTK inside it. The constructor makes the
 * directory, points the environment at it and only then initialises GTK and gtkmm, because
 * libraries read these variables as they start and may keep what they found. The destructor
 * deletes the directory. The two free functions depend only on the environment and the catalogue,
 * not on a run.
 */
#include "walk_bench.h"

#include <diro/ui/unseen_spinners.h>

#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace diro::bench {

namespace {

// Below the user's cache directory, whose ancestors only their owners may write: several
// parts refuse to keep files below a directory that others can write (as /tmp is).
std::filesystem::path makeRunHome() {
  const char* user = g_get_home_dir();
  std::filesystem::path parent = std::filesystem::path(user) / ".cache" / "orvonix-bench";
  std::filesystem::create_directories(parent);
  // create_directories leaves the mode to the umask and an existing directory as it is, so the
  // mode is set on each run.
  chmod(parent.c_str(), 0700);
  std::string pattern = (parent / "run.XXXXXX").string();
  // g_mkdtemp replaces the XXXXXX in place, so pattern holds the real path afterwards.
  if (!g_mkdtemp(pattern.data())) throw std::runtime_error("The benchmark's home could not be made.");
  return pattern;
}

void useHome(const std::filesystem::path& home) {
  const auto dir = [&](const char* variable, const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
    chmod(path.c_str(), 0700);
    g_setenv(variable, path.c_str(), TRUE);
  };
  g_setenv("HOME", home.c_str(), TRUE);
  dir("TMPDIR", home / "tmp");
  dir("XDG_DATA_HOME", home / ".local/share");
  dir("XDG_CONFIG_HOME", home / ".config");
  dir("XDG_CACHE_HOME", home / ".cache");
  dir("XDG_STATE_HOME", home / ".local/state");
  dir("XDG_RUNTIME_DIR", home / "run");
}

}  // namespace

WalkBenchRun::WalkBenchRun(int& argc, char**& argv) : home_(makeRunHome()) {
  useHome(home_);
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  g_setenv("GTK_IM_MODULE", "gtk-im-context-simple", TRUE);
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
  // On failure the constructor still returns normally, with ready_ false, so the destructor runs
  // and removes the home.
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "No display could be opened: run the benchmark under Xvfb (scripts/bench.sh does).\n");
    return;
  }
  // gtk_init_check starts only the C library; gtkmm's wrappers need their type registration before
  // the first one is used.
  Gtk::Main::init_gtkmm_internals();
  // What the program sets up after GTK starts and that changes what a still page costs.
  diro::ui::holdSpinnersWhileUnseen();
  ready_ = true;
}

WalkBenchRun::~WalkBenchRun() {
  // With an error_code, a failed removal doesn't throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(home_, ignored);
}

std::string dateAndCommit() {
  char date[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
  const char* commit = std::getenv("DIRO_BENCH_COMMIT");
  return std::string(date) + ", commit " + (commit && *commit ? commit : "unknown");
}

std::vector<testing::WalkDestination> chosenDestinations() {
  const char* given = std::getenv("DIRO_DESTINATIONS");
  if (!given || !*given) return testing::HomeWalk::destinations();
  std::vector<std::string> ids;
  std::istringstream list(given);
  for (std::string id; std::getline(list, id, ',');) ids.push_back(id);
  std::vector<testing::WalkDestination> chosen;
  for (const testing::WalkDestination& destination : testing::HomeWalk::destinations()) {
    // Ids must match exactly, spaces included; unknown ones are dropped without a message. With a
    // catalogue of a, b, c, "c,a,c,x" gives a, c.
    if (std::find(ids.begin(), ids.end(), destination.id) != ids.end()) chosen.push_back(destination);
  }
  return chosen;
}

}  // namespace diro::bench
