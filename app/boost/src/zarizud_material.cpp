/*
 * Turns a question into a prompt payload that quotes the best matching paragraphs from the bundled
 * books. The loader reads the index, then each book it names, and splits the text blocks into
 * paragraphs that it keeps for later questions. The payload function then scores those paragraphs
 * against the question and appends the top one or two. Bad index or book data and questions
 * without a match end in exceptions, not in an empty payload.
 */
#include <diro/boost/zarizud_material.h>

#include <diro/platform/asset_bundle.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

#include <algorithm>
#include <regex>

namespace diro::boost {
namespace {

using platform::Json;
using platform::Task;

constexpr const char* kIndex = "assets/zuvo_books/index.json";
// Counted in UTF-16 units after trimming: 60 units are skipped, 61 are scored.
constexpr int kShortestParagraph = 61;

bool isBookId(const std::string& id) {
  return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

DiroZarizudMaterialLoader::DiroZarizudMaterialLoader(DiroAssetReader read)
    : read_(read ? std::move(read) : [](std::string name) {
        return platform::AssetBundle::read(std::move(name));
      }) {}

DiroZarizudMaterialLoader& diroZarizudMaterialLoader() {
  // Allocated once and never deleted, so the loader and its caches stay valid even while other
  // statics are destroyed at exit.
  static DiroZarizudMaterialLoader* loader = new DiroZarizudMaterialLoader();
  return *loader;
}

Task<std::string> DiroZarizudMaterialLoader::payload(std::string question) {
  // Checked before load(), so a blank question costs no asset reads.
  if (platform::diroIsBlank(question)) throw StateError("Write an investing question first.");
  DiroZarizudParagraphs paragraphs = co_await load();
  co_return diroZarizudSourcePayload(question, *paragraphs);
}

Task<DiroZarizudParagraphs> DiroZarizudMaterialLoader::load() {
  if (loaded_) co_return loaded_;
  Task<DiroZarizudParagraphs> reading = loading_.get([this] { return readAll(); });
  DiroZarizudParagraphs paragraphs = co_await std::move(reading);
  // Set only after the read succeeds; a failure leaves it null, and the next call goes through
  // loading_ again.
  loaded_ = paragraphs;
  co_return paragraphs;
}

// Caches a book's text by asset name. A read that throws stores nothing, so a repeated readAll()
// fetches just the books still absent, besides the index.
Task<std::string> DiroZarizudMaterialLoader::readBook(std::string name) {
  auto known = books_.find(name);
  if (known != books_.end()) co_return known->second;
  Task<std::string> reading = read_(name);
  std::string text = co_await std::move(reading);
  books_[name] = text;
  co_return text;
}

Task<DiroZarizudParagraphs> DiroZarizudMaterialLoader::readAll() {
  Task<std::string> reading = read_(kIndex);
  const std::string indexText = co_await std::move(reading);
  const platform::OrderedJson index = platform::parseOrderedJson(indexText, "The Zuvo book index");
  if (!index.is_object()) throw FormatError("The Zuvo book index is not an object.");
  std::vector<std::string> ids;
  for (auto member = index.begin(); member != index.end(); ++member) {
    const std::string& name = member.key();
    // Only the part after the last colon is the id, so "a:b:0123456789abcdef" gives
    // "0123456789abcdef"; a key without a colon is used whole.
    const std::size_t colon = name.rfind(':');
    std::string id = colon == std::string::npos ? name : name.substr(colon + 1);
    // The id becomes part of an asset path below, hence the strict form of 16 lowercase hex
    // digits. One bad key fails the whole load before any book is read.
    if (!isBookId(id)) throw FormatError("Invalid Zuvo book identity.");
    ids.push_back(std::move(id));
  }
  static const std::regex blankLine("\n\\s*\n");
  auto paragraphs = std::make_shared<std::vector<std::string>>();
  for (const std::string& id : ids) {
    Task<std::string> book = readBook("assets/zuvo_books/" + id + ".json");
    const std::string text = co_await std::move(book);
    const Json decoded = platform::parseJsonObject(text, "A Zuvo book");
    for (const Json& block : platform::requireArray(decoded, "blocks")) {
      // A block without a type or text yields a null value here and is skipped, which also
      // guarantees that the "text" lookup below finds a string.
      if (!block.is_object() || block.value("type", Json()) != "paragraph" ||
          !block.value("text", Json()).is_string()) {
        continue;
      }
      const std::string& paragraph = block["text"].get_ref<const std::string&>();
      // The -1 selects the stretches between matches, so "a\n \nb" gives "a" and "b".
      std::sregex_token_iterator piece(paragraph.begin(), paragraph.end(), blankLine, -1);
      for (; piece != std::sregex_token_iterator(); ++piece) paragraphs->push_back(piece->str());
    }
  }
  co_return paragraphs;
}

std::string diroZarizudSourcePayload(std::string_view question,
                                     const std::vector<std::string>& paragraphs) {
  const std::string query = platform::diroLowerCased(platform::diroTrimSpaceAndMark(question));
  if (query.empty()) throw StateError("Write an investing question first.");
  std::vector<std::string> terms;
  for (std::string& word : platform::diroSplitAtSpaceAndMark(query)) {
    // Shorter words are dropped as terms but still count within the whole query.
    if (platform::utf16Length(word) >= 4) terms.push_back(std::move(word));
  }
  struct Scored {
    std::string paragraph;
    int score;
  };
  std::vector<Scored> kept;
  for (const std::string& paragraph : paragraphs) {
    const std::string_view text = platform::diroTrimSpaceAndMark(paragraph);
    if (platform::utf16Length(text) < kShortestParagraph) continue;
    const std::string lower = platform::diroLowerCased(text);
    // For "risk and return", a paragraph with the full phrase scores 10 + 2 + 2 = 14, and one with
    // just "return" scores 2. Matching is by substring, so "risk" also hits "risky".
    int score = lower.find(query) != std::string::npos ? 10 : 0;
    for (const std::string& term : terms) {
      if (lower.find(term) != std::string::npos) score += 2;
    }
    if (score > 0) kept.push_back({std::string(text), score});
  }
  if (kept.empty()) {
    throw StateError(
        "I couldn\u2019t find a clear answer in the Zuvo material. Try a more specific question.");
  }
  // The stable sort keeps paragraphs of equal score in book order.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Scored& a, const Scored& b) { return a.score > b.score; });
  std::string payload = "Question: " + std::string(question) + "\n\nRelevant material:\n";
  payload += kept[0].paragraph;
  if (kept.size() > 1) payload += "\n\n" + kept[1].paragraph;
  return payload;
}

}  // namespace diro::boost
