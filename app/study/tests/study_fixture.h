#pragma once

// Small study modules and Bibles built in memory for the study tests.

#include <diro/bible/elvar_bible.h>
#include <diro/platform/json.h>
#include <diro/study/study_module.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::study::testing {

// The compact records file holding `records`.
std::string recordsFile(const platform::Json& records);
// A valid manifest object for `recordsBytes` (its digest and count filled in).
platform::Json manifestJson(const std::string& id, StudyModuleType type, const std::string& recordsBytes,
                            std::size_t recordCount);
// A module of these records; `asset` marks it packaged.
StudyModule makeModule(const std::string& id, StudyModuleType type, const platform::Json& records,
                       const std::string& referenceSystem = "elvar",
                       const std::optional<std::string>& asset = std::nullopt);
// A record with an id and a definition, plus the given members.
platform::Json record(const std::string& id, platform::Json members = platform::Json::object());

struct TinyBook {
  std::int64_t number;
  std::string name;
  // Chapter 1's verse texts, verse 1 first.
  std::vector<std::string> verses;
};
std::shared_ptr<const bible::ElvarBible> tinyBible(const std::vector<TinyBook>& books);

// The message of the exception `run` throws, prefixed by its kind ("format: ", "argument: ",
// "state: ", "other: "), or "" when it succeeds.
template <class Fn>
std::string failureOf(Fn run) {
  try {
    run();
  } catch (const FormatError& error) {
    return std::string("format: ") + error.what();
  } catch (const ArgumentError& error) {
    return std::string("argument: ") + error.what();
  } catch (const StateError& error) {
    return std::string("state: ") + error.what();
  } catch (const std::exception& error) {
    return std::string("other: ") + error.what();
  }
  return "";
}

}  // namespace diro::study::testing
