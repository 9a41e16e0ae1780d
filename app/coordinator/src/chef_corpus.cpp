/*
 * Cuts a bundled JSON library of books into passages, finds passages for a request, and turns a
 * JSON reply into plain text. load() reads and decodes the library on first use, sharing one
 * pending read between callers, and keeps the result for the life of the process. fromJson() fills
 * three parallel vectors, which retrieveCreative() reads by the same index to score, shortlist and
 * shuffle passages. formatChefReply() needs no corpus; it removes a code fence and hands JSON to
 * the recursive render().
 */
#include <diro/coordinator/chef_corpus.h>

#include <diro/platform/asset_bundle.h>
#include <diro/platform/errors.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/worker.h>

#include "riduzoviv_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <glib.h>

#include <memory>
#include <regex>

namespace diro::coordinator {
namespace {

using platform::Json;
using platform::Task;

// Each of these adds one point whatever the request says, so a request that matches nothing can
// still bring back passages.
constexpr std::array<const char*, 5> kKitchenWords = {"wine", "butter", "roasted", "garlic", "cream"};
// The outermost value has depth 0, so a value inside thirteen nested arrays has depth 13 and is
// refused. This bounds the recursion of render().
constexpr int kMaxDepth = 12;

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, since an empty text is found at every position and the
// loop would not end.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// "prepTime" becomes "Prep Time" and "cook_time" becomes "Cook time". A run of capitals stays
// whole, because a space goes in only where a capital follows a small letter.
std::string headingOf(const std::string& key) {
  if (key.empty()) return "Recipe";
  std::string spaced;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = key[i] == '_' ? ' ' : key[i];
    if (i > 0 && std::isupper(static_cast<unsigned char>(c)) &&
        std::islower(static_cast<unsigned char>(key[i - 1]))) {
      spaced += ' ';
    }
    spaced += c;
  }
  // The first character is taken as a code point, not a byte, so a heading that starts with an
  // accented letter is not cut in two.
  const std::u32string points = detail::codePointsOf(spaced);
  const std::string first = detail::utf8Of(points.substr(0, 1));
  std::unique_ptr<gchar, decltype(&g_free)> upper(g_utf8_strup(first.c_str(), -1), g_free);
  return std::string(upper.get()) + detail::utf8Of(points.substr(1));
}

// Null and empty values give "", and the callers skip those, so an empty field leaves neither a
// bullet nor a heading behind.
std::string render(const platform::OrderedJson& value, int depth) {
  if (depth > kMaxDepth) throw FormatError("Recipe nesting too deep.");
  if (value.is_null()) return "";
  if (value.is_array()) {
    std::string lines;
    for (const platform::OrderedJson& element : value) {
      const std::string rendered = render(element, depth + 1);
      if (rendered.empty()) continue;
      if (!lines.empty()) lines += "\n";
      lines += "• " + rendered;
    }
    return lines;
  }
  if (value.is_object()) {
    std::string sections;
    for (auto entry = value.begin(); entry != value.end(); ++entry) {
      const std::string rendered = render(entry.value(), depth + 1);
      if (rendered.empty()) continue;
      if (!sections.empty()) sections += "\n\n";
      sections += headingOf(entry.key()) + "\n" + rendered;
    }
    return sections;
  }
  const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  return std::string(platform::diroTrimSpaceAndMark(text));
}

std::shared_ptr<const DiroChefCorpus> decodeChefCorpus(const std::string& text) {
  return std::make_shared<const DiroChefCorpus>(
      DiroChefCorpus::fromJson(platform::parseJson(text, "The culinary library")));
}

}  // namespace

Task<std::shared_ptr<const DiroChefCorpus>> DiroChefCorpus::load() {
  static std::shared_ptr<const DiroChefCorpus> loaded;
  static platform::SharedPending<std::shared_ptr<const DiroChefCorpus>> loading;
  if (loaded) co_return loaded;
  Task<std::shared_ptr<const DiroChefCorpus>> reading = loading.get(
      []() -> Task<std::shared_ptr<const DiroChefCorpus>> {
        std::string text = co_await platform::AssetBundle::read(kAsset);
        Task<std::shared_ptr<const DiroChefCorpus>> decoding =
            platform::runOnWorker([text = std::move(text)] { return decodeChefCorpus(text); });
        co_return co_await std::move(decoding);
      });
  std::shared_ptr<const DiroChefCorpus> corpus = co_await std::move(reading);
  // Set only after a successful read, so a failure is not kept here as the result.
  loaded = corpus;
  co_return corpus;
}

DiroChefCorpus DiroChefCorpus::fromJson(const Json& decoded) {
  if (!decoded.is_object() || !decoded.value("books", Json()).is_array()) {
    throw FormatError("Missing culinary books.");
  }
  DiroChefCorpus corpus;
  for (const Json& book : decoded["books"]) {
    if (!book.is_object() || !book.value("content", Json()).is_string()) continue;
    const Json fileName = book.value("file_name", Json());
    std::string name = fileName.is_string() ? std::string(platform::diroTrimSpaceAndMark(fileName.get<std::string>())) : "";
    if (name.empty()) name = "Untitled culinary book";
    std::string text = detail::collapseWhiteSpace(book["content"].get<std::string>());
    replaceAll(text, " ,", ",");
    replaceAll(text, " .", ".");
    const std::u32string points = detail::codePointsOf(platform::diroTrimSpaceAndMark(text));
    // Cut by code points, so no character is split between two passages. A text two and a half
    // times kPassageCharacters long gives three pieces, the last of half length.
    for (std::size_t at = 0; at < points.size(); at += kPassageCharacters) {
      std::string piece = detail::utf8Of(std::u32string_view(points).substr(at, kPassageCharacters));
      if (platform::diroIsBlank(piece)) continue;
      corpus.passages_.push_back({name, std::move(piece)});
    }
  }
  if (corpus.passages_.empty()) throw FormatError("No culinary book content.");
  for (const DiroChefPassage& passage : corpus.passages_) {
    corpus.lowered_.push_back(platform::diroLowerCased(passage.content));
    // A short last piece stays in passages_ but is marked here, and retrieveCreative() passes over
    // it. One entry is added per passage, in order, to keep the indexes aligned.
    corpus.usable_.push_back(detail::codePointsOf(passage.content).size() >= kShortestUsable);
  }
  return corpus;
}

std::vector<DiroChefPassage> DiroChefCorpus::retrieveCreative(std::string_view request) const {
  std::mt19937 random(std::random_device{}());
  return retrieveCreative(request, random);
}

std::vector<DiroChefPassage> DiroChefCorpus::retrieveCreative(std::string_view request,
                                                              std::mt19937& random) const {
  const std::string query = platform::diroLowerCased(request);
  std::vector<std::string> tokens;
  for (std::string& word : platform::diroSplitAtSpaceAndMark(query)) {
    if (platform::utf16Length(word) > 3) tokens.push_back(std::move(word));
  }
  struct Scored {
    const DiroChefPassage* passage;
    int score;
  };
  std::vector<Scored> scored;
  for (std::size_t i = 0; i < passages_.size(); ++i) {
    if (!usable_[i]) continue;
    const std::string& content = lowered_[i];
    // For "garlic soup", a passage with "roasted garlic soup and cream" scores 10 for the phrase,
    // 4 for each word and 1 each for roasted, garlic and cream: 21. Matches are substrings, so
    // "rice" is also found in "price".
    int score = !query.empty() && content.find(query) != std::string::npos ? 10 : 0;
    for (const std::string& token : tokens) {
      if (content.find(token) != std::string::npos) score += 4;
    }
    for (const char* word : kKitchenWords) {
      if (content.find(word) != std::string::npos) score += 1;
    }
    if (score > 0) scored.push_back({&passages_[i], score});
  }
  // Ties keep the order of the books, so the shortlist is the same for the same request. The
  // shuffle comes after that cut: it varies the choice among the best candidates, and the result
  // is not in order of score.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const Scored& a, const Scored& b) { return a.score > b.score; });
  if (scored.size() > kCandidates) scored.resize(kCandidates);
  std::shuffle(scored.begin(), scored.end(), random);
  if (scored.size() > kChosen) scored.resize(kChosen);
  std::vector<DiroChefPassage> chosen;
  for (const Scored& entry : scored) chosen.push_back(*entry.passage);
  return chosen;
}

std::string formatChefReply(std::string_view text) {
  std::string reply(platform::diroTrimSpaceAndMark(text));
  // Six characters are the least that hold two separate fences; in a shorter reply the same
  // backticks would count as both.
  if (reply.size() >= 6 && reply.compare(0, 3, "```") == 0 &&
      reply.compare(reply.size() - 3, 3, "```") == 0) {
    static const std::regex leadingFence("^```(json)?\\s*");
    static const std::regex trailingFence("\\s*```$");
    reply = std::regex_replace(reply, leadingFence, "", std::regex_constants::format_first_only);
    reply = std::regex_replace(reply, trailingFence, "");
  }
  // The first character alone decides, so prose that opens with a bracket is parsed as JSON too.
  // {"title":"Soup"} becomes "Title" with "Soup" on the next line, while {"title":null} renders
  // empty and throws.
  if (reply.empty() || (reply.front() != '{' && reply.front() != '[')) return reply;
  const std::string rendered = render(platform::parseOrderedJson(reply, "The recipe"), 0);
  if (rendered.empty()) throw FormatError("Empty recipe.");
  return rendered;
}

}  // namespace diro::coordinator
