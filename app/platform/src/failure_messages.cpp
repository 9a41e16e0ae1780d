/*
 * Turns a caught exception into a sentence for the user by asking a list of named translators in
 * turn. The constructor seeds the list with platformSentence, and add puts newer translators ahead
 * of it, so a specific one can answer before the general one. The first translator to return a
 * sentence wins; when none does, sentenceFor uses the caller's fallback.
 */
#include <diro/platform/failure_messages.h>

#include <diro/platform/http.h>

#include <algorithm>

namespace diro::platform {
namespace {

// An exception_ptr shows its type only when it is rethrown. Whatever is not an HttpError gives
// nullopt, which lets the search go on.
std::optional<std::string> platformSentence(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const HttpError& error) {
    switch (error.failure()) {
      case HttpFailure::timedOut:
        return "The service took too long to answer. Please try again.";
      case HttpFailure::connection:
        return "The service could not be reached. Check the connection and try again.";
      case HttpFailure::tls:
        return "The service could not prove who it is, so nothing was sent.";
      case HttpFailure::tooLarge:
        return "The service sent more than this phone accepts.";
      case HttpFailure::invalidUrl:
      case HttpFailure::notRouted:
      case HttpFailure::protocol:
        return "The service could not be reached.";
    }
    // Reached only by a value outside the cases above, since each of those returns.
    return "The service could not be reached.";
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

FailureMessages::FailureMessages() { translators_.emplace_back("platform", platformSentence); }

FailureMessages& FailureMessages::shared() {
  static FailureMessages messages;
  return messages;
}

void FailureMessages::add(std::string name, FailureTranslator translator) {
  auto same = std::find_if(translators_.begin(), translators_.end(),
                           [&name](const auto& entry) { return entry.first == name; });
  // A known name keeps its place in the order and only its translator changes, so adding it twice
  // makes no second entry.
  if (same != translators_.end()) {
    same->second = std::move(translator);
    return;
  }
  translators_.insert(translators_.begin(), {std::move(name), std::move(translator)});
}

bool FailureMessages::has(std::string_view name) const {
  return std::any_of(translators_.begin(), translators_.end(),
                     [name](const auto& entry) { return entry.first == name; });
}

std::optional<std::string> FailureMessages::maybeSentenceFor(std::exception_ptr failure) const {
  if (!failure) return std::nullopt;
  for (const auto& [name, translator] : translators_) {
    // An empty translator keeps its entry, and has still reports its name, but it is passed over
    // here.
    if (!translator) continue;
    if (std::optional<std::string> sentence = translator(failure)) return sentence;
  }
  return std::nullopt;
}

std::string FailureMessages::sentenceFor(std::exception_ptr failure,
                                         std::string_view fallback) const {
  return maybeSentenceFor(failure).value_or(std::string(fallback));
}

}  // namespace diro::platform
