#pragma once

// What the Vuruza tests share: experiences that pass every rule, a home directory of their
// own, and a chmod that a test can make fail or act on demand.

#include <diro/platform/json.h>
#include <diro/platform/process.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/read_file.h>
#include <diro/testing/temporary_directory.h>
#include <diro/vuruza/vuruza_records.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace diro::vuruza::testing {

using platform::OrderedJson;

inline OrderedJson stepJson(std::int64_t offset, std::int64_t duration,
                            std::string title = "Harbour walk", std::string role = "activity") {
  return OrderedJson{{"role", role},
                     {"title", title},
                     {"location", "Aker Brygge"},
                     {"sourceUrl", "https://visit.example.com/walk"},
                     {"offsetMinutes", offset},
                     {"durationMinutes", duration},
                     {"cost", "Free"}};
}

// A one-step experience of `duration` minutes.
inline OrderedJson experienceJson(std::string id, std::int64_t duration = 90,
                                  std::string title = "Harbour evening") {
  return OrderedJson{{"estimatedTotal", 20.0},
                     {"id", id},
                     {"title", title},
                     {"description", "An evening by the water."},
                     {"why", "You like the sea."},
                     {"location", "Oslo"},
                     {"budget", "inexpensive"},
                     {"cost", "About 20 USD"},
                     {"sourceUrl", "https://visit.example.com/harbour"},
                     {"durationMinutes", duration},
                     {"steps", OrderedJson::array({stepJson(0, duration)})}};
}

inline VuruzaExperience experience(std::string id, std::int64_t duration = 90,
                                   std::string title = "Harbour evening") {
  return VuruzaExperience::fromJson(experienceJson(std::move(id), duration, std::move(title)));
}

// A complete Ultra trip of two days departing at `startsAt` (ISO text with offset).
inline OrderedJson ultraTripJson(std::string id, std::string startsAt) {
  OrderedJson steps = OrderedJson::array();
  std::int64_t at = 0;
  double total = 0;
  auto add = [&](std::string role, std::optional<std::string> budget, double cost) {
    OrderedJson step = stepJson(at, 60, role + " " + std::to_string(at), role);
    if (budget) step["budget"] = *budget;
    step["estimatedCost"] = cost;
    steps.push_back(step);
    at += 60;
    total += cost;
  };
  add("outbound", std::nullopt, 300);
  for (const std::string& level : vuruzaBudgetLevels()) add("activity", level, 25);
  add("meal", std::nullopt, 15);
  add("meal", std::nullopt, 15);
  add("meal", std::nullopt, 15);
  add("lodging", std::nullopt, 120);
  add("return", std::nullopt, 300);
  add("localActivity", std::nullopt, 5);
  add("home", std::nullopt, 0);
  OrderedJson trip = experienceJson(std::move(id), 2880, "Lisbon");
  trip["startsAt"] = startsAt;
  trip["timeZone"] = "Europe/Lisbon";
  trip["estimatedTotal"] = total;
  trip["steps"] = steps;
  return trip;
}

using diro::testing::readFile;

inline void writeText(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

inline unsigned modeOf(const std::filesystem::path& file) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  return info.st_mode & 07777;
}

// HOME points at a fresh directory while it lives.
class TemporaryHome {
 public:
  TemporaryHome() {
    const char* previous = std::getenv("HOME");
    if (previous != nullptr) previous_ = previous;
    ::setenv("HOME", directory_.path().c_str(), 1);
  }
  ~TemporaryHome() {
    if (previous_) {
      ::setenv("HOME", previous_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  const std::filesystem::path& path() const { return directory_.path(); }
  std::filesystem::path calendar() const { return path() / ".local/share/diro/calendar.json"; }

 private:
  diro::testing::TemporaryDirectory directory_{"diro-vuruza-home"};
  std::optional<std::string> previous_;
};

// A chmod that runs the system's, after the shell text given to onChmod() (with $2 the file):
// `exit 1` there makes it fail, any other command acts just before the file is secured.
class ChmodOnDemand {
 public:
  ChmodOnDemand() {
    const std::filesystem::path real = platform::ToolResolver::shared().require("chmod");
    tools_.addShellTool("chmod", ". '" + hook().string() + "' \"$@\"\nexec '" + real.string() +
                                     "' \"$@\"\n");
    resolver_.setDirectories({tools_.directory()});
    onChmod("");
  }
  void onChmod(const std::string& shellText) { writeText(hook(), shellText + "\n"); }
  // chmod fails for files whose path ends in `suffix`.
  void failFor(const std::string& suffix) {
    onChmod("case \"$2\" in *" + suffix + ") exit 1;; esac");
  }
  const platform::ToolResolver* tools() const { return &resolver_; }

 private:
  std::filesystem::path hook() const { return tools_.directory() / "chmod-hook.sh"; }
  diro::testing::FakeToolDirectory tools_;
  platform::ToolResolver resolver_;
};

}  // namespace diro::vuruza::testing
