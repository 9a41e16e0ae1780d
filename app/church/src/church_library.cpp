/*
 * Lists church categories and their recordings from a paged document database and turns each
 * document into a title, a description and an optional audio address. A public call builds a
 * collection path, and the load behind it fetches an identity token and joins or starts the
 * listing kept under that path and token. The listing reads the pages on a client of its own,
 * drops documents with a blank title and sorts the rest in natural title order. One malformed
 * document fails the whole listing, so callers get a complete list or an error.
 */
#include <diro/church/church_library.h>

#include <diro/platform/document_pages.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/text_helpers.h>

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <regex>
#include <set>
#include <utility>

namespace diro::church {
namespace {

using platform::Json;
using platform::Task;
using Records = std::vector<DiroChurchRecord>;

// The connect limit applies only to the client built here by default; a client from a supplied
// factory keeps its own. The reply limit is passed with the paged request in both cases.
constexpr platform::Milliseconds kConnectLimit{20000};
constexpr platform::Milliseconds kReplyLimit{30000};

// The text of a field's string value; none when the field is absent, null or of another kind.
std::optional<std::string> stringField(const Json& fields, const char* name) {
  auto field = fields.find(name);
  if (field == fields.end() || field->is_null()) return std::nullopt;
  if (!field->is_object()) throw FormatError(std::string("A church document's ") + name + " is not a value.");
  // A wrapper of another kind, such as {"integerValue": "7"}, counts as absent, while a bare value
  // or a stringValue that is not text fails the listing.
  auto value = field->find("stringValue");
  if (value == field->end()) return std::nullopt;
  if (!value->is_string()) throw FormatError(std::string("A church document's ") + name + " is not text.");
  return value->get<std::string>();
}

// Returns none for a document to be skipped and throws for one that is malformed. The title is
// looked at before the name, so an untitled document is skipped even when it has no name.
std::optional<DiroChurchRecord> recordOf(const Json& document) {
  if (!document.is_object()) throw FormatError("A church document is not an object.");
  // Static so that the reference below can bind to it without copying, whichever side of the
  // choice is taken.
  static const Json kNoFields = Json::object();
  auto fieldsFound = document.find("fields");
  const Json& fields = fieldsFound == document.end() || fieldsFound->is_null() ? kNoFields : *fieldsFound;
  if (!fields.is_object()) throw FormatError("A church document's fields are not an object.");
  const std::string rawTitle = stringField(fields, "title").value_or("");
  if (platform::diroTrimmedText(rawTitle).empty()) return std::nullopt;
  auto name = document.find("name");
  if (name == document.end() || !name->is_string()) throw FormatError("A church document has no name.");
  const std::string fullName = name->get<std::string>();
  // The id is the last segment of the name: "a/b" gives "b", and "two", which has no slash, is
  // used whole.
  const auto slash = fullName.rfind('/');
  DiroChurchRecord record;
  record.id = slash == std::string::npos ? fullName : fullName.substr(slash + 1);
  record.title = DiroChurchLibrary::displayTitle(rawTitle);
  record.description = stringField(fields, "description").value_or("");
  // A refused address leaves the record without audio; the record itself stays in the list.
  if (auto audio = stringField(fields, "audioUrl")) record.audioUrl = DiroChurchLibrary::audioAddress(*audio);
  return record;
}

// The documents root without its query or fragment.
std::string basePathOf(const std::string& root) {
  std::string base = root.substr(0, root.find_first_of("?#"));
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

// The id becomes one segment of a collection path, so slashes, dots, spaces and letters outside
// ASCII are refused: "series_1-a" passes, "a/b" and ".." do not.
bool validCategoryId(const std::string& id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string lowered(const std::string& text) {
  // GLib allocates the lowered text, so it is copied into the result before being freed.
  gchar* down = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
  std::string result = down ? down : text;
  g_free(down);
  return result;
}

std::optional<std::int64_t> integerOf(std::string_view digits) {
  std::int64_t value = 0;
  auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be consumed and fit in 64 bits, so "part" and twenty nines both give none.
  if (failure != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Runs of digits and runs of everything else, in order.
std::vector<std::string> titleParts(const std::string& title) {
  // "sermon 10 part 2" becomes "sermon ", "10", " part " and "2".
  std::vector<std::string> parts;
  for (char c : title) {
    const bool digit = c >= '0' && c <= '9';
    // A run never mixes kinds, so its first character tells whether the next one belongs to it.
    if (parts.empty() || (parts.back().front() >= '0' && parts.back().front() <= '9') != digit) parts.emplace_back();
    parts.back().push_back(c);
  }
  return parts;
}

Task<Records> loadRecords(std::shared_ptr<platform::HttpClient> client, std::string base, std::string collection,
                          std::string token) {
  Records records;
  platform::DocumentPagesRequest request{
      .client = std::move(client),
      .root = std::move(base),
      .collection = std::move(collection),
      .idToken = std::move(token),
      .timeout = kReplyLimit,
      .subject = "church",
      .unavailable = [](int status) { return "Church unavailable (HTTP " + std::to_string(status) + ")."; },
      .repeatedPage = DiroChurchLibrary::kRepeatedPage,
      .nullDocumentsAreNone = true};
  // The callback holds a reference to the local list, which this coroutine's frame keeps alive
  // while it awaits the reading.
  auto take = [&records](Json document) {
    if (auto record = recordOf(document)) records.push_back(std::move(*record));
  };
  Task<void> reading = platform::readDocumentPages(std::move(request), take);
  co_await std::move(reading);
  // Titles such as "a01" and "a1" compare as equal, and the stable sort leaves those in the order
  // they were read.
  std::stable_sort(records.begin(), records.end(), [](const DiroChurchRecord& a, const DiroChurchRecord& b) {
    return DiroChurchLibrary::compareTitleParts(a.title, b.title) < 0;
  });
  co_return records;
}

// One listing on its own client, closed whatever the outcome.
Task<Records> listing(DiroChurchLibrary::HttpClientFactory makeClient, std::string base, std::string collection,
                      std::string token) {
  std::shared_ptr<platform::HttpClient> client =
      makeClient ? makeClient()
                 : std::make_shared<platform::HttpClient>(platform::HttpClientOptions{.connectTimeout = kConnectLimit});
  // The failure is held back rather than thrown at once, so that abortAll runs on both paths
  // before the caller hears of it.
  std::exception_ptr failure;
  Records records;
  try {
    Task<Records> reading = loadRecords(client, std::move(base), std::move(collection), std::move(token));
    records = co_await std::move(reading);
  } catch (...) {
    failure = std::current_exception();
  }
  client->abortAll();
  if (failure) std::rethrow_exception(failure);
  co_return records;
}

}  // namespace

// Held by shared pointer in the library and in each load, so a load goes on after the library
// object that began it is gone.
struct DiroChurchLibrary::State {
  std::string base;
  IdToken idToken;
  HttpClientFactory makeClient;
  // (collection path, identity token) -> the listing still running for it.
  std::map<std::pair<std::string, std::string>, std::shared_ptr<platform::SharedPending<Records>>> inFlight;
};

namespace {

// The token is awaited before the map is touched, so a failed sign-in leaves no entry behind.
Task<Records> sharedLoad(std::shared_ptr<DiroChurchLibrary::State> state, std::string collection) {
  DiroChurchLibrary::IdToken idToken = state->idToken;
  std::string token = co_await idToken();
  auto key = std::make_pair(collection, token);
  std::shared_ptr<platform::SharedPending<Records>>& slot = state->inFlight[key];
  if (!slot) slot = std::make_shared<platform::SharedPending<Records>>();
  // This caller needs its own pointer: while it waits, another caller may erase the map entry, and
  // the slot reference would then dangle.
  std::shared_ptr<platform::SharedPending<Records>> pending = slot;
  // A plain lambda, not a coroutine: it hands copies to listing, which therefore does not depend
  // on these captures once it has begun.
  auto start = [state, collection, token] { return listing(state->makeClient, state->base, collection, token); };
  Task<Records> shared = pending->get(start);
  std::exception_ptr failure;
  Records records;
  try {
    records = co_await std::move(shared);
  } catch (...) {
    failure = std::current_exception();
  }
  auto entry = state->inFlight.find(key);
  // Several callers reach this point for one listing. The first removes the entry; by the time a
  // later one arrives, a new listing may stand under the same key and must stay, hence the
  // comparison with this caller's own pointer.
  if (entry != state->inFlight.end() && entry->second == pending && !pending->inFlight()) {
    state->inFlight.erase(entry);
  }
  if (failure) std::rethrow_exception(failure);
  co_return records;
}

Task<Records> refused(std::string message) {
  throw FormatError(message);
  // Never reached, but co_return makes this function a coroutine, so the error arrives when the
  // task is awaited instead of being thrown by the call itself.
  co_return Records{};
}

}  // namespace

std::string diroChurchSectionKey(DiroChurchSection section) {
  switch (section) {
    case DiroChurchSection::stories:
      return "stories";
    case DiroChurchSection::sermons:
      return "sermons";
    case DiroChurchSection::sacraments:
      break;
  }
  return "sacraments";
}

DiroChurchLibrary::DiroChurchLibrary(std::string documentsRoot, IdToken idToken, HttpClientFactory makeClient)
    : state_(std::make_shared<State>()) {
  state_->base = basePathOf(documentsRoot);
  state_->idToken = std::move(idToken);
  state_->makeClient = std::move(makeClient);
}

Task<Records> DiroChurchLibrary::categories(DiroChurchSection section) const {
  return sharedLoad(state_, "churchSections/" + diroChurchSectionKey(section) + "/items");
}

Task<Records> DiroChurchLibrary::items(DiroChurchSection section, std::string id) const {
  // Checked before a token is asked for, so a bad id causes no request.
  if (!validCategoryId(id)) return refused(kInvalidCategory);
  return sharedLoad(state_, "churchSections/" + diroChurchSectionKey(section) + "/items/" + id + "/subitems");
}

// Repairs only titles that are a word followed by a number, or a form of "blessed sacrament"; any
// other title comes back exactly as stored, outer spaces included.
std::string DiroChurchLibrary::displayTitle(const std::string& rawTitle) {
  static const std::regex kBlessed(R"(^blessed\s+sacraments?$)", std::regex::icase);
  static const std::regex kNumbered(R"(^([a-z]+)\s*(\d+)\s*$)", std::regex::icase);
  const std::string trimmed = platform::diroTrimmedText(rawTitle);
  if (std::regex_match(trimmed, kBlessed)) return "Blessed Sacraments";
  std::smatch match;
  if (!std::regex_match(trimmed, match, kNumbered)) return rawTitle;
  const std::string word = lowered(match[1].str());
  for (const char* candidate : {"Prayer", "Sermon", "Story"}) {
    const std::string wanted = lowered(candidate);
    // Equal length and at most one wrong letter: "sermin" becomes "Sermon", while "prayr" is too
    // short and "sxrmxn" has two wrong letters.
    if (wanted.size() != word.size()) continue;
    std::size_t differences = 0;
    for (std::size_t i = 0; i < word.size(); ++i) differences += word[i] != wanted[i];
    if (differences > 1) continue;
    const std::optional<std::int64_t> number = integerOf(match[2].str());
    // Reached only once the word has matched, so a psalm with an equally long number is returned
    // unchanged instead of failing.
    if (!number) throw FormatError("A church title's number is too large.");
    return std::string(candidate) + " " + std::to_string(*number);
  }
  return rawTitle;
}

// Ignores case and compares run by run, digits by value: "Sermon 2" and "Sermon 10" tie on "sermon
// ", then 2 is below 10. The result is -1, 0 or 1.
int DiroChurchLibrary::compareTitleParts(const std::string& left, const std::string& right) {
  const std::vector<std::string> a = titleParts(lowered(left));
  const std::vector<std::string> b = titleParts(lowered(right));
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    // A run of digits too long for 64 bits gives no number, and the pair is then compared as text.
    const auto numberA = integerOf(a[i]);
    const auto numberB = integerOf(b[i]);
    if (numberA && numberB) {
      if (*numberA != *numberB) return *numberA < *numberB ? -1 : 1;
    } else if (const int order = a[i].compare(b[i]); order != 0) {
      return order < 0 ? -1 : 1;
    }
  }
  // When one title is the start of the other, the shorter comes first: "Sermon 10" precedes
  // "Sermon 10 part 2".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::optional<std::string> DiroChurchLibrary::audioAddress(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return std::nullopt;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool secure = scheme && std::string(scheme) == "https" && host && *host && !g_uri_get_userinfo(uri);
  g_uri_unref(uri);
  if (!secure) return std::nullopt;
  return address;
}

}  // namespace diro::church
