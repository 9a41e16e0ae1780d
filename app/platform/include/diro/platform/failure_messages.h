#pragma once

// One table from failures to the sentence a page shows for them. The platform fills in its
// own failures (HTTP time-outs, lost connections, untrusted certificates); each subsystem
// adds the failures of its backend clients under a name of its own, once, when its service
// is made. A page asks for the sentence of what it caught and gives its own fixed sentence
// for anything the table does not know:
//
//   FailureMessages::shared().add("accounts", [](std::exception_ptr failure)
//       -> std::optional<std::string> { ... });
//   status_.set_text(FailureMessages::shared().sentenceFor(failure, "The rooms could not load."));

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::platform {

// The sentence for a failure it knows, or nothing.
using FailureTranslator = std::function<std::optional<std::string>(std::exception_ptr)>;

class FailureMessages {
 public:
  // Holds the platform's own entries.
  FailureMessages();
  // The application's table.
  static FailureMessages& shared();

  // Adds `translator` under `name`, asked before every translator added earlier and before
  // the platform's entries. Adding a name again replaces its translator in place.
  void add(std::string name, FailureTranslator translator);
  bool has(std::string_view name) const;

  // The sentence of the first translator that knows `failure`, else `fallback`.
  std::string sentenceFor(std::exception_ptr failure, std::string_view fallback) const;
  std::optional<std::string> maybeSentenceFor(std::exception_ptr failure) const;

 private:
  // Newest first; the platform's entries last.
  std::vector<std::pair<std::string, FailureTranslator>> translators_;
};

// The sentence of a page whose reason of failure is not known.
inline constexpr const char* kGenericFailureSentence = "Something went wrong. Please try again.";

}  // namespace diro::platform
