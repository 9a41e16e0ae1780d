/*
 * Checks how a caught failure becomes a sentence fit to show. Entries added by name are asked
 * first; one that returns nothing passes the failure on to the built-in sentences for HttpError
 * kinds, and what those do not know gets the caller's fallback. The exception's own text must not
 * appear in the result.
 */
#include <diro/platform/failure_messages.h>

#include <diro/platform/errors.h>
#include <diro/platform/http.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace diro::platform {
namespace {

// A type the platform knows nothing of, so a sentence of its own can come from an added entry
// alone.
struct ShopFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TEST(FailureMessagesTest, PlatformFailuresHaveSentencesAndUnknownOnesTheFallback) {
  FailureMessages messages;
  struct Case {
    std::exception_ptr failure;
    const char* sentence;
  };
  const Case cases[] = {
      {std::make_exception_ptr(HttpError(HttpFailure::timedOut, "GET x timed out")),
       "The service took too long to answer. Please try again."},
      {std::make_exception_ptr(HttpError(HttpFailure::connection, "refused")),
       "The service could not be reached. Check the connection and try again."},
      {std::make_exception_ptr(HttpError(HttpFailure::tls, "bad certificate")),
       "The service could not prove who it is, so nothing was sent."},
      {std::make_exception_ptr(std::runtime_error("raw detail")), "The rooms could not load."},
      {std::make_exception_ptr(StateError("raw detail")), "The rooms could not load."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messages.sentenceFor(c.failure, "The rooms could not load."), c.sentence);
  }
  // Rethrowing a null exception_ptr is undefined, so null has to be answered before any attempt to
  // look inside.
  EXPECT_EQ(messages.sentenceFor(nullptr, "Fallback."), "Fallback.");
}

TEST(FailureMessagesTest, SubsystemEntriesComeFirstAndReplaceTheirOwnName) {
  FailureMessages messages;
  // An entry learns the type by rethrowing. The final catch-all is needed so that a foreign
  // failure is passed on as nullopt and does not escape.
  messages.add("shop", [](std::exception_ptr failure) -> std::optional<std::string> {
    try {
      std::rethrow_exception(failure);
    } catch (const ShopFailure&) {
      return "The store refused the order.";
    } catch (const HttpError&) {
      return "The store could not be reached.";
    } catch (...) {
      return std::nullopt;
    }
  });
  EXPECT_TRUE(messages.has("shop"));
  EXPECT_EQ(messages.sentenceFor(std::make_exception_ptr(ShopFailure("x")), "F."),
            "The store refused the order.");
  EXPECT_EQ(messages.sentenceFor(
                std::make_exception_ptr(HttpError(HttpFailure::connection, "x")), "F."),
            "The store could not be reached.");
  // Adding under the same name replaces the first entry. Had both stayed, the old one would still
  // answer for ShopFailure.
  messages.add("shop", [](std::exception_ptr) { return std::optional<std::string>(); });
  EXPECT_EQ(messages.sentenceFor(std::make_exception_ptr(ShopFailure("x")), "F."), "F.");
  // With the entry silent, the built-in sentence for a time-out shows through again.
  EXPECT_EQ(messages.sentenceFor(
                std::make_exception_ptr(HttpError(HttpFailure::timedOut, "x")), "F."),
            "The service took too long to answer. Please try again.");
}

}  // namespace
}  // namespace diro::platform
