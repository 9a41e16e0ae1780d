/*
 * Turns a free-text meal request into a prepared recipe. prepareFreeform() draws passages from the
 * culinary corpus, sends them with the request to a backend function and builds title, body and id
 * from the reply. A blank request or an empty retrieval ends in a FormatError before the backend
 * is called.
 */
#include <diro/coordinator/zidire_dare_service.h>

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>

#include "riduzoviv_text.h"

#include <regex>

namespace diro::coordinator {
namespace {

using platform::Json;
using platform::OrderedJson;
using platform::Task;

// Takes the first line that is not blank and strips its heading marks, then a leading "title:".
// The hashes must go first because both patterns match only at the start: "## Title: Lentil Soup"
// gives "Lentil Soup". If nothing is left, a fixed title is used.
std::string titleFrom(const std::string& body) {
  std::string line;
  std::size_t start = 0;
  while (start <= body.size()) {
    // For a last line without a newline, find() gives npos and min() turns it into the body's
    // size, so that line is still read and the loop then ends.
    const std::size_t end = std::min(body.find('\n', start), body.size());
    const std::string_view candidate = platform::diroTrimSpaceAndMark(std::string_view(body).substr(start, end - start));
    if (!candidate.empty()) {
      line = std::string(candidate);
      break;
    }
    start = end + 1;
  }
  static const std::regex hashes("^#+\\s*");
  static const std::regex titleWord("^title\\s*:\\s*", std::regex::icase);
  line = std::regex_replace(line, hashes, "", std::regex_constants::format_first_only);
  line = std::regex_replace(line, titleWord, "", std::regex_constants::format_first_only);
  std::string title(platform::diroTrimSpaceAndMark(line));
  return title.empty() ? "Zidire Dare freeform" : title;
}

std::string contentText(const Json& content) {
  if (content.is_null()) return "";
  return content.is_string() ? content.get<std::string>() : content.dump();
}

}  // namespace

// A given seed makes the random sequence repeatable; without one it starts from the system's
// random device.
FirebaseZidireDareService::FirebaseZidireDareService(DiroChefCorpusLoader loadCorpus,
                                                     DiroBackendCaller call, platform::Clock* clock,
                                                     std::optional<std::uint32_t> seed)
    : loadCorpus_(std::move(loadCorpus)),
      call_(std::move(call)),
      clock_(clock != nullptr ? clock : &platform::systemClock()),
      random_(seed ? *seed : std::random_device{}()) {}

Task<wellbeing::DiroPreparedRecipe> FirebaseZidireDareService::prepareFreeform(std::string request) {
  const std::string meal(platform::diroTrimSpaceAndMark(request));
  if (meal.empty()) throw FormatError("Describe the meal or ingredients you would like.");
  Task<std::shared_ptr<const DiroChefCorpus>> loading = loadCorpus_();
  const std::shared_ptr<const DiroChefCorpus> corpus = co_await std::move(loading);
  const std::vector<DiroChefPassage> passages = corpus->retrieveCreative(meal, random_);
  if (passages.empty()) {
    throw FormatError("Zidire Dare could not ground this meal in its culinary library.");
  }

  // The time is read once, so the idempotency key and the recipe's preparedAt agree. Asking for
  // the same meal at another microsecond makes a new key.
  const auto preparedAt = std::chrono::time_point_cast<std::chrono::microseconds>(clock_->now());
  Json sent = Json::array();
  std::vector<std::string> sourceBooks;
  for (const DiroChefPassage& passage : passages) {
    sent.push_back({{"bookName", passage.bookName}, {"content", passage.content}});
    // Several passages can come from one book, which is listed once, in the order first seen.
    if (std::find(sourceBooks.begin(), sourceBooks.end(), passage.bookName) == sourceBooks.end()) {
      sourceBooks.push_back(passage.bookName);
    }
  }
  Json data = {{"idempotencyKey", "diro-chef-" + std::to_string(preparedAt.time_since_epoch().count()) +
                                      "-" + platform::sha256Hex(meal)},
               {"request", meal},
               {"freeform", true},
               {"passages", std::move(sent)}};
  Task<Json> calling = call_("runDiroPrivateChef", std::move(data));
  const Json reply = co_await std::move(calling);
  if (!reply.is_object()) throw FormatError("Zidire Dare returned invalid data.");
  const std::string content(platform::diroTrimSpaceAndMark(contentText(reply.value("content", Json()))));
  if (content.empty()) throw FormatError("Zidire Dare returned no response.");

  wellbeing::DiroPreparedRecipe recipe;
  recipe.body = formatChefReply(content);
  recipe.title = titleFrom(recipe.body);
  recipe.mealType = "freeform";
  recipe.sourceBooks = std::move(sourceBooks);
  recipe.preparedAt = wellbeing::DiroTimestamp::localAt(preparedAt);
  // Meal type and ingredients are constant here, so the id depends on the body alone: equal bodies
  // get equal ids whatever their time or books. The hash covers the dumped text, so changing the
  // keys or their order would change every id.
  const OrderedJson identity = {{"mealType", "freeform"}, {"ingredients", OrderedJson::array()},
                                {"body", recipe.body}};
  recipe.id = platform::sha256Hex(identity.dump());
  co_return recipe;
}

}  // namespace diro::coordinator
