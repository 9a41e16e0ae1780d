/*
 * Holds what importing a file into Dirav needs besides the encryption: the profile questions, the
 * check of a GPS area as typed, and the room key card as text and as a saved file.
 * diroSaveDiravKeyCard() gets its lines from diroDiravKeyCardLines() before it touches the disk,
 * so an incomplete card creates no file.
 */
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/unique_fd.h>
#include <diro/protection/dirav_import_steps.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace diro::protection {
namespace {

using platform::Json;

// A string comes back without the quotes that dump() would put around it.
std::string numberText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  return value.dump();
}

// One write may take only part of the text, so the loop goes on from what was written. An
// interrupted write is tried again, and the fsync makes success mean that the card has reached the
// disk.
void writeAll(int fd, const std::string& text, const std::filesystem::path& path) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) throw platform::FileSystemError("Cannot write the key card");
    written += static_cast<std::size_t>(put);
  }
  if (::fsync(fd) != 0) throw platform::FileSystemError("Cannot write the key card");
}

}  // namespace

// The size is part of the type: with fewer entries than 30 the array would end in null pointers.
// The apostrophes are typographic ones, so a comparison with a plain ' would not match.
const std::array<const char*, 30> kDiravProfileQuestions = {
    "What is your mother’s first name?",      "What is your father’s first name?",
    "What was the name of your first pet?",   "What is your current pet’s name?",
    "What city were you born in?",            "What street did you grow up on?",
    "How many bedrooms are in your home?",    "What is your favorite color?",
    "What is your favorite food?",            "What was your first school?",
    "What is your best friend’s first name?", "What was your first car?",
    "Who was your favorite teacher?",         "What is your favorite movie?",
    "What is your favorite song?",            "What is your favorite team?",
    "What is your grandmother’s first name?", "What is your grandfather’s first name?",
    "What is your favorite place?",           "What city do you want to visit?",
    "What was your first job?",               "What is your lucky number?",
    "What is your favorite animal?",          "What is your favorite book?",
    "What is your favorite game?",            "What is your middle name?",
    "What is your favorite season?",          "What is your favorite drink?",
    "What is your favorite number?",          "What is your personal safe word?",
};

// Returns nullopt for a missing point, a blank name or a radius that is malformed or out of range.
// The name " Home " with the radius "150.5" becomes "Home" and 150.5, provided the limits allow
// that radius.
std::optional<Json> diroDiravArea(const std::optional<Json>& point, std::string_view name,
                                  std::string_view radiusText) {
  const std::string trimmedName = platform::diroTrimmedText(std::string(name));
  if (!point || !point->is_object() || trimmedName.empty()) return std::nullopt;
  // A plain decimal number: no exponent, no "inf" or "nan".
  static const std::regex kDecimal("^\\s*[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)\\s*$");
  // Copied because strtod needs a terminating zero, which a string_view does not promise.
  const std::string text(radiusText);
  if (!std::regex_match(text, kDecimal)) return std::nullopt;
  const double radius = std::strtod(text.c_str(), nullptr);
  // A long enough run of digits passes the pattern and still overflows to infinity.
  if (!std::isfinite(radius) || radius < kDiravAreaSmallestRadius || radius > kDiravAreaLargestRadius) {
    return std::nullopt;
  }
  // The point's other members are kept; a name or radius it already had is replaced.
  Json area = *point;
  area["name"] = trimmedName;
  area["radius"] = radius;
  return area;
}

std::vector<std::string> diroDiravKeyCardLines(const DiroDiravImport& import) {
  // value() throws on JSON that is not an object, so the card is tested before the room is taken
  // from it.
  const Json card = import.state.value("keyCard", Json());
  const Json room = card.is_object() ? card.value("room", Json()) : Json();
  bool complete = room.is_object() && card.contains("roomNumber");
  for (const char* level : {"sector", "wing", "hallway", "door"}) complete = complete && room.contains(level);
  // Everything is checked before the lines are built, because reading a missing key with [] from a
  // const object is not defined.
  if (!complete) throw StateError("Dirav sent no key card for this file.");
  return {"Dirav key card",
          "File: " + import.name,
          "Cloud file: " + import.target.id,
          "Sector: " + numberText(room["sector"]),
          "Wing: " + numberText(room["wing"]),
          "Hallway: " + numberText(room["hallway"]),
          "Door: " + numberText(room["door"]),
          "Room: " + numberText(card["roomNumber"])};
}

platform::Task<std::filesystem::path> diroSaveDiravKeyCard(std::filesystem::path downloads,
                                                           std::shared_ptr<const DiroDiravImport> import,
                                                           std::function<void()> check,
                                                           DiroDiravKeyCardDependencies dependencies) {
  // Throws for an incomplete card before the folder or the file is made.
  const std::vector<std::string> lines = diroDiravKeyCardLines(*import);
  // check returns nothing, so it stops the save by throwing. It runs again after the wait for
  // chmod, before the room is written.
  check();
  std::filesystem::create_directories(downloads);
  platform::Clock& clock = dependencies.clock ? *dependencies.clock : platform::systemClock();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch()).count();
  // The time in microseconds keeps several cards for one file apart; should a name exist all the
  // same, O_EXCL makes the open fail.
  const std::filesystem::path path =
      downloads / ("Dirav-key-" + import->target.id + "-" + std::to_string(micros) + ".txt");
  // Never over another file; readable by nobody else before a line is in it.
  platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) throw platform::FileSystemError("Cannot create the key card");
  // The umask can take bits away from the mode given to open, so chmod sets exactly 600 while the
  // file is still empty.
  std::vector<std::string> arguments{"600", path.string()};
  std::filesystem::path chmod = "/bin/chmod";
  auto securing = dependencies.runTool(std::move(chmod), std::move(arguments));
  const platform::ProcessResult secured = co_await std::move(securing);
  if (!secured.ok()) throw platform::FileSystemError("Cannot secure the key card");
  check();
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  writeAll(fd.get(), text, path);
  check();
  co_return path;
}

}  // namespace diro::protection
