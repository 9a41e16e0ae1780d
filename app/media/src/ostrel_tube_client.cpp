/*
 * Runs the three requests of OstrelTube, a topic search, a lesson and a follow-up question, and
 * checks their replies strictly before anything is handed on. The public methods wrap their steps
 * in guarded(), which sets one time limit over them and turns whatever goes wrong into a
 * DiroOstrelTubeFailure. Lessons and questions first collect a context from the optional selector,
 * then go through called() as the search does. The account is checked at the start and again when
 * the context and the reply have arrived, because it may change during a wait. All steps hold the
 * shared state themselves, so they do not depend on the client object staying alive.
 */
#include <diro/media/ostrel_tube_client.h>

#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/platform/errors.h>
#include <diro/platform/http.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/time_limit.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include "tube_control_characters.h"

#include <cmath>
#include <set>

namespace diro::media {
namespace {

using Kind = DiroOstrelTubeFailureKind;
using platform::Json;
using Shared = DiroOstrelTubeClient::Shared;

constexpr const char* kGeneric = "OstrelTube could not complete this request. Please try again.";
constexpr const char* kEnded = "This OstrelTube session has ended. Reopen it to continue.";
constexpr const char* kTopicMessage = "Enter a topic from 1 to 100 characters.";
constexpr const char* kQuestionMessage = "Enter a question of up to 4,000 characters.";
constexpr const char* kCorpusMessage = "Your UL corpus could not be read. Please try again.";
// Sizes in bytes. For the reply, the document, the history and the context they apply to the
// encoded JSON; for the corpus text, to the raw text added up over its entries.
constexpr std::size_t kReplyBytes = 262144;
constexpr std::size_t kDocumentBytes = 64000;
constexpr std::size_t kHistoryBytes = 64000;
constexpr std::size_t kContextBytes = 131072;
constexpr std::size_t kCorpusTextBytes = 65536;
constexpr long kCorpusWords = 2000;

// A reply (or a selection) that breaks a rule; the guarded action turns it into the generic
// service failure, the context selection into the corpus failure.
class RejectedReply : public std::runtime_error {
 public:
  RejectedReply() : std::runtime_error("The OstrelTube reply was rejected.") {}
};

// Marked as not returning, so the code after a check may rely on the rule that was checked.
[[noreturn]] void reject() { throw RejectedReply(); }

bool isCurrentFor(const Shared& shared) {
  // An empty account id is never current, so a probe that answers with an empty id cannot match
  // it. A missing probe or one without an answer also counts as not current.
  if (shared.closed || shared.accountId.empty()) return false;
  std::optional<std::string> now = shared.probe ? shared.probe() : std::nullopt;
  return now && *now == shared.accountId;
}

void checkAccount(const Shared& shared) {
  // Tested first, because isCurrentFor() is false for an empty id as well, and someone who is not
  // signed in would be told that a session had ended.
  if (shared.accountId.empty()) throw DiroOstrelTubeFailure(Kind::auth, "Sign in to use OstrelTube.");
  if (!isCurrentFor(shared)) throw DiroOstrelTubeFailure(Kind::auth, kEnded);
}

// Counts characters, not bytes: "é" is two bytes but counts once. The text must be valid UTF-8, so
// callers run validUtf8() before it in the same condition.
long codePoints(const std::string& text) {
  return g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
}

// With the length given, a NUL byte inside the text also makes it invalid. wordCount() relies on
// that, since it stops at the first NUL.
bool validUtf8(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

bool holdsControl(const std::string& text, bool allowLineBreaks) {
  return detail::holdsControlCharacters(text, allowLineBreaks);
}

std::string checkedInput(const std::string& text, long limit, const char* message, bool singleLine = true) {
  // The user's text is trimmed before it is measured, so 100 characters with a space on either
  // side still pass a limit of 100.
  std::string trimmed = platform::diroTrimmedText(text);
  if (trimmed.empty() || !validUtf8(trimmed) || codePoints(trimmed) > limit ||
      holdsControl(trimmed, !singleLine)) {
    throw DiroOstrelTubeFailure(Kind::invalid, message);
  }
  return trimmed;
}

std::string replyText(const Json& value, long limit, bool singleLine = false) {
  if (!value.is_string()) reject();
  const std::string& raw = value.get_ref<const std::string&>();
  // Unlike user input, a reply is measured before trimming: a title of 200 characters plus one
  // space breaks a limit of 200. A text of spaces alone passes here and is rejected once trimmed.
  if (!validUtf8(raw) || codePoints(raw) > limit || holdsControl(raw, !singleLine)) reject();
  std::string trimmed = platform::diroTrimmedText(raw);
  if (trimmed.empty()) reject();
  return trimmed;
}

// Hands back the same value by reference, so the JSON it belongs to must outlive the loop that
// walks it.
const Json& replyList(const Json& value, std::size_t limit, bool allowEmpty = false) {
  if (!value.is_array() || value.size() > limit || (value.empty() && !allowEmpty)) reject();
  return value;
}

const Json& exactObject(const Json& value, const std::set<std::string>& keys) {
  // Keys within an object are unique, so an equal count and no unknown key together mean exactly
  // these keys. Callers can then read any of them through a const reference, where looking up a
  // missing key is not allowed.
  if (!value.is_object() || value.size() != keys.size()) reject();
  for (const auto& [key, member] : value.items()) {
    if (!keys.contains(key)) reject();
  }
  return value;
}

double replyTime(const Json& value) {
  if (!value.is_number()) reject();
  const double seconds = value.get<double>();
  if (!std::isfinite(seconds) || seconds < 0) reject();
  return seconds;
}

DiroYoutubeVideo videoOf(const Json& value) {
  const Json& object = exactObject(value, {"id", "title", "channel"});
  // The length is limited first, then the form of the id is tested on the trimmed text, which is
  // also what is returned.
  std::string id = replyText(object["id"], 11, true);
  if (!diroIsYoutubeVideoId(id)) reject();
  return {id, replyText(object["title"], 200, true), replyText(object["channel"], 200, true)};
}

// Measures the compact JSON text with its quotes and escapes: {"a":1} counts 7.
std::size_t encodedSize(const Json& value) { return value.dump().size(); }

std::vector<std::string> replyTexts(const Json& value, std::size_t count, long limit, bool allowEmpty = false) {
  std::vector<std::string> texts;
  for (const Json& entry : replyList(value, count, allowEmpty)) texts.push_back(replyText(entry, limit));
  return texts;
}

DiroOstrelTubeCoverage coverageOf(const Json& value) {
  const Json& object = exactObject(value, {"mode", "durationSeconds", "ranges"});
  DiroOstrelTubeCoverage coverage;
  coverage.durationSeconds = replyTime(object["durationSeconds"]);
  // The length must be above zero and at most 14400 seconds, which is four hours.
  if (coverage.durationSeconds <= 0 || coverage.durationSeconds > 14400) reject();
  if (!object["mode"].is_string()) reject();
  coverage.mode = object["mode"].get<std::string>();
  if (coverage.mode != "full" && coverage.mode != "sampled") reject();
  // Ranges must come in order and may touch but not overlap: 0-60 then 60-90 passes, 0-60 then
  // 50-90 is rejected. Starting from 0 lets the first range begin anywhere.
  double previousEnd = 0;
  for (const Json& entry : replyList(object["ranges"], 5)) {
    const Json& range = exactObject(entry, {"startSeconds", "endSeconds"});
    DiroOstrelTubeRange read{replyTime(range["startSeconds"]), replyTime(range["endSeconds"])};
    if (read.startSeconds < previousEnd || read.endSeconds <= read.startSeconds ||
        read.endSeconds > coverage.durationSeconds) {
      reject();
    }
    previousEnd = read.endSeconds;
    coverage.ranges.push_back(read);
  }
  // Full coverage must be one range from 0 to the very end. The two ends are compared exactly,
  // which works because both numbers are read from the reply and neither is calculated.
  if (coverage.mode == "full" &&
      (coverage.ranges.size() != 1 || coverage.ranges[0].startSeconds != 0 ||
       coverage.ranges[0].endSeconds != coverage.durationSeconds)) {
    reject();
  }
  return coverage;
}

DiroOstrelTubeDocument documentOf(const Json& value) {
  const Json& object = exactObject(value, {"title", "introduction", "sections", "takeaways", "recallQuestions"});
  // The limits on the single texts are not enough: 12 sections of 12 bullets of 1800 characters
  // would come to 259,200 characters.
  if (encodedSize(object) > kDocumentBytes) reject();
  DiroOstrelTubeDocument document;
  document.title = replyText(object["title"], 200);
  document.introduction = replyText(object["introduction"], 2000);
  for (const Json& entry : replyList(object["sections"], 12)) {
    const Json& section = exactObject(entry, {"heading", "bullets"});
    document.sections.push_back({replyText(section["heading"], 200), replyTexts(section["bullets"], 12, 1800)});
  }
  document.takeaways = replyTexts(object["takeaways"], 12, 1800);
  // The one list of the document that may be empty.
  document.recallQuestions = replyTexts(object["recallQuestions"], 8, 1000, true);
  return document;
}

bool isWordCharacter(gunichar c) { return g_unichar_isalnum(c) || c == '_'; }
bool isWordJoiner(gunichar c) { return c == 0x2019 || c == '\'' || c == '-'; }

// Runs of letters, digits and "_", each optionally continued by an apostrophe or hyphen that
// is followed by another run ("don't", "well-known" count once).
long wordCount(const std::string& text) {
  // Decoded into code points first, so that the character after a joiner can be looked at by
  // index. The text must be valid UTF-8, as the step to the next character trusts the first byte
  // of each.
  std::vector<gunichar> chars;
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) chars.push_back(g_utf8_get_char(p));
  long words = 0;
  std::size_t i = 0;
  while (i < chars.size()) {
    if (!isWordCharacter(chars[i])) {
      ++i;
      continue;
    }
    ++words;
    while (i < chars.size()) {
      while (i < chars.size() && isWordCharacter(chars[i])) ++i;
      // A joiner holds a word together only between two word characters. In "a--b" the first
      // hyphen is followed by another, so the word ends there and two words are counted; a hyphen
      // at the end of the text joins nothing.
      if (i + 1 < chars.size() && isWordJoiner(chars[i]) && isWordCharacter(chars[i + 1])) {
        ++i;
        continue;
      }
      break;
    }
  }
  return words;
}

// The selection's two checked keys; anything else in it passes on untouched.
void checkSelection(const Json& selected) {
  if (!selected.is_object() || encodedSize(selected) > kContextBytes) reject();
  auto count = selected.find("personal_ul_word_count");
  // The count may be missing or null; if it is there, it must be a whole number from 0 to 2000.
  if (count != selected.end() && !count->is_null()) {
    if (!count->is_number_integer() || count->get<long long>() < 0 || count->get<long long>() > kCorpusWords) reject();
  }
  auto corpus = selected.find("personal_ul");
  if (corpus == selected.end() || corpus->is_null()) return;
  long words = 0;
  std::size_t bytes = 0;
  for (const Json& entry : replyList(*corpus, 2000, true)) {
    if (!entry.is_object() || !entry.contains("text")) reject();
    // Called for its checks alone. The words and bytes below are taken from the raw text, outer
    // spaces included.
    replyText(entry["text"], 65536);
    const std::string& raw = entry["text"].get_ref<const std::string&>();
    words += wordCount(raw);
    bytes += raw.size();
    // Both totals run over all entries and are tested after each one, so an oversized corpus is
    // given up early. Exactly 2000 words still pass.
    if (words > kCorpusWords || bytes > kCorpusTextBytes) reject();
  }
}

platform::Task<Json> selectedContext(std::shared_ptr<Shared> shared, std::string query) {
  checkAccount(*shared);
  Json context = Json::object();
  if (shared->selector) {
    try {
      // The limit is in UTF-16 units while the string is in bytes, so the cut needs the matching
      // byte offset. A lesson can reach it through the video's title, which is not measured
      // before.
      if (platform::utf16Length(query) > 4000) query = query.substr(0, platform::byteOffsetOfUtf16(query, 4000));
      platform::Task<Json> selection = (*shared->selector)(query);
      platform::Task<Json> limited = platform::withTimeLimit(std::move(selection), *shared->clock,
                                                             DiroOstrelTubeClient::kSelectorLimit,
                                                             "The corpus selection timed out.");
      Json selected = co_await std::move(limited);
      // Checked before the selection is looked at, so a session that ended meanwhile is reported
      // as ended and not as a corpus that could not be read.
      checkAccount(*shared);
      checkSelection(selected);
      context = Json::parse(selected.dump());
    } catch (const DiroOstrelTubeFailure&) {
      // Passes on unchanged, so the account's failure is not turned into the corpus failure by the
      // handler below.
      throw;
    } catch (const std::exception&) {
      // A selector that throws, one that runs past its own time limit and a selection that breaks
      // a rule all end up here.
      throw DiroOstrelTubeFailure(Kind::unavailable, kCorpusMessage);
    }
  }
  checkAccount(*shared);
  // Without a selector the context is an empty object; the owner is sent in either case.
  co_return Json{{"owner", "firebase:" + shared->accountId}, {"context", std::move(context)}};
}

platform::Task<Json> called(std::shared_ptr<Shared> shared, Json request) {
  platform::Task<Json> call = shared->invoke("ostrelTube", std::move(request));
  Json reply = co_await std::move(call);
  // A reply that arrives after the account has changed is dropped here, before any of it is read.
  checkAccount(*shared);
  co_return reply;
}

platform::Task<std::vector<DiroYoutubeVideo>> searchSteps(std::shared_ptr<Shared> shared, std::string topic) {
  checkAccount(*shared);
  // Bad input fails here, before a call is made.
  const std::string query = checkedInput(topic, 100, kTopicMessage);
  Json request{{"action", "search"}, {"query", query}};
  platform::Task<Json> call = called(shared, std::move(request));
  const Json reply = co_await std::move(call);
  std::vector<DiroYoutubeVideo> videos;
  std::set<std::string> seen;
  for (const Json& entry : replyList(exactObject(reply, {"videos"})["videos"], 20, true)) {
    DiroYoutubeVideo video = videoOf(entry);
    // insert() reports whether the id was new. A repeated id rejects the whole reply rather than
    // dropping the one entry.
    if (!seen.insert(video.id).second) reject();
    videos.push_back(std::move(video));
  }
  co_return videos;
}

platform::Task<DiroOstrelTubeLesson> lessonSteps(std::shared_ptr<Shared> shared, DiroYoutubeVideo video,
                                                 std::string topic, std::string version) {
  checkAccount(*shared);
  // A bad id ends in the generic service failure, while a bad version or topic, which the user can
  // choose, gets a message of its own.
  if (!diroIsYoutubeVideoId(video.id)) reject();
  if (version != "short" && version != "long") {
    throw DiroOstrelTubeFailure(Kind::invalid, "Choose a short or long version.");
  }
  const std::string checkedTopic = checkedInput(topic, 100, kTopicMessage);
  // The selector sees the topic and the title on two lines, so it can choose by either.
  platform::Task<Json> selection = selectedContext(shared, checkedTopic + "\n" + video.title);
  Json ul = co_await std::move(selection);
  checkAccount(*shared);
  Json request{{"action", "lesson"}, {"videoId", video.id}, {"topic", checkedTopic}, {"version", version}, {"ul", ul}};
  platform::Task<Json> call = called(shared, std::move(request));
  const Json reply = co_await std::move(call);
  if (encodedSize(reply) > kReplyBytes) reject();
  const Json& object = exactObject(reply, {"protocol", "video", "coverage", "document"});
  if (object["protocol"] != "ostrel.tube.v1") reject();
  DiroOstrelTubeLesson lesson;
  lesson.video = videoOf(object["video"]);
  // The lesson must be about the video that was asked for. Its title and channel are then taken
  // from the reply, not from the caller.
  if (lesson.video.id != video.id) reject();
  lesson.coverage = coverageOf(object["coverage"]);
  lesson.document = documentOf(object["document"]);
  co_return lesson;
}

platform::Task<DiroOstrelTubeChatReply> askSteps(std::shared_ptr<Shared> shared, std::string videoId,
                                                 std::vector<DiroOstrelTubeTurn> history, std::string question) {
  checkAccount(*shared);
  if (!diroIsYoutubeVideoId(videoId)) reject();
  const std::string checkedQuestion = checkedInput(question, 4000, kQuestionMessage, false);
  Json turns = Json::array();
  // Keeps the ten latest turns: of 13, those at index 3 to 12. Ten turns of 12,000 characters
  // could still pass the byte limit, so the oldest are then dropped one by one until the encoded
  // list fits.
  const std::size_t first = history.size() > 10 ? history.size() - 10 : 0;
  for (std::size_t i = first; i < history.size(); ++i) {
    const DiroOstrelTubeTurn& turn = history[i];
    if (turn.role != "user" && turn.role != "assistant") {
      throw DiroOstrelTubeFailure(Kind::invalid, "The conversation is invalid.");
    }
    // Earlier turns go through the same check as a reply, so an empty or overlong one ends the
    // call with the generic failure.
    turns.push_back(Json{{"role", turn.role}, {"content", replyText(Json(turn.content), 12000)}});
  }
  while (!turns.empty() && encodedSize(turns) > kHistoryBytes) turns.erase(turns.begin());
  platform::Task<Json> selection = selectedContext(shared, checkedQuestion);
  Json ul = co_await std::move(selection);
  checkAccount(*shared);
  Json request{{"action", "followup"}, {"videoId", videoId}, {"question", checkedQuestion},
               {"history", std::move(turns)}, {"ul", std::move(ul)}};
  platform::Task<Json> call = called(shared, std::move(request));
  const Json reply = co_await std::move(call);
  if (encodedSize(reply) > kReplyBytes) reject();
  const Json& object = exactObject(reply, {"protocol", "videoId", "answer", "usesOutsideKnowledge"});
  // The reply must name the same video. A member of another type than text simply compares as
  // unequal and is rejected too.
  if (object["protocol"] != "ostrel.tube.chat.v1" || object["videoId"] != videoId ||
      !object["usesOutsideKnowledge"].is_boolean()) {
    reject();
  }
  co_return DiroOstrelTubeChatReply{replyText(object["answer"], 12000), object["usesOutsideKnowledge"].get<bool>()};
}

// Details that are missing, are no object or hold no text under "code" all give an empty result
// instead of an exception, and the status alone then decides.
std::string detailsCode(const accounts::FirebaseCallableRestException& error) {
  const std::optional<Json>& details = error.details();
  if (!details || !details->is_object()) return "";
  auto code = details->find("code");
  return code != details->end() && code->is_string() ? code->get<std::string>() : "";
}

DiroOstrelTubeFailure callableFailure(const accounts::FirebaseCallableRestException& error) {
  const std::string& status = error.status();
  const std::string code = detailsCode(error);
  // Comes first, so a transcript code wins over the status: "failed-precondition" with
  // "transcript_unavailable" is a transcript failure, not an unavailable service.
  if (status == "not-found" || code == "transcript_unavailable") {
    return {Kind::transcript, "This transcript is no longer available. Choose another title or try again."};
  }
  if (status == "unauthenticated" || status == "permission-denied") {
    return {Kind::auth, "Sign in again to continue with OstrelTube."};
  }
  if (status == "failed-precondition") {
    return code == "service_not_configured"
               ? DiroOstrelTubeFailure(Kind::unavailable, "OstrelTube is waiting for its transcript service to be connected.")
               : DiroOstrelTubeFailure(Kind::unavailable, "OstrelTube is unavailable for this request. Please try again later.");
  }
  if (status == "resource-exhausted") {
    return {Kind::service, "OstrelTube is temporarily at its limit. Please try again later."};
  }
  // Any other status gets the generic message; the server's own text is not passed on.
  return {Kind::service, kGeneric};
}

// Every failure of a call, as the one failure type the caller meets.
DiroOstrelTubeFailure mappedFailure(std::exception_ptr failure) {
  try {
    // Thrown again so that the handlers can sort it by type. A failure the steps made themselves
    // keeps its kind and message.
    std::rethrow_exception(failure);
  } catch (const DiroOstrelTubeFailure& error) {
    return error;
  } catch (const platform::TimeLimitExceeded&) {
    return {Kind::offline, "OstrelTube timed out. Please try again."};
  } catch (const platform::TimeoutError&) {
    return {Kind::offline, "OstrelTube timed out. Please try again."};
  } catch (const platform::HttpError& error) {
    if (error.failure() == platform::HttpFailure::timedOut) return {Kind::offline, "OstrelTube timed out. Please try again."};
    if (error.failure() == platform::HttpFailure::connection) {
      return {Kind::offline, "Reconnect to the internet and try OstrelTube again."};
    }
    return {Kind::service, kGeneric};
  } catch (const accounts::FirebaseCallableRestException& error) {
    return callableFailure(error);
  } catch (...) {
    // Rejected replies land here, as does anything else without a handler above.
    return {Kind::service, kGeneric};
  }
}

// One call under the overall time limit; a call abandoned there runs on with its own share
// of the client and its outcome is dropped.
template <class T>
platform::Task<T> guarded(std::shared_ptr<Shared> shared, platform::Task<T> steps) {
  std::exception_ptr failure;
  try {
    // The limit covers the steps as a whole, so the time spent on the corpus selection counts
    // towards it as well.
    platform::Task<T> limited = platform::withTimeLimit(std::move(steps), *shared->clock,
                                                        DiroOstrelTubeClient::kCallLimit, "OstrelTube timed out.");
    T value = co_await std::move(limited);
    co_return value;
  } catch (...) {
    failure = std::current_exception();
  }
  throw mappedFailure(failure);
}

}  // namespace

std::string DiroOstrelTubeLesson::sourceUrl(const std::string& webHost) const {
  // The host is expected bare, since the scheme and the path are added here. The id is escaped for
  // use in a query.
  return "https://" + webHost + "/watch?v=" + platform::diroUriComponent(video.id);
}

DiroOstrelTubeClient::DiroOstrelTubeClient(DiroCallableInvoker invoke, DiroOstrelTubeIdentityProbe probe,
                                           std::string accountId,
                                           std::optional<DiroOstrelTubeContextSelector> selector,
                                           platform::Clock* clock)
    : shared_(std::make_shared<Shared>()) {
  // An empty id is accepted: the client can then be built without an account, and its calls fail
  // with the request to sign in. An invalid one throws straight from the constructor, not as a
  // DiroOstrelTubeFailure.
  if (!validUtf8(accountId) || platform::utf16Length(accountId) > 128 || holdsControl(accountId, false)) {
    throw ArgumentError("OstrelTube needs a valid account identity.");
  }
  shared_->invoke = std::move(invoke);
  shared_->probe = std::move(probe);
  shared_->accountId = std::move(accountId);
  shared_->selector = std::move(selector);
  // A clock that is passed in is not owned. It must outlive the client and any call that is still
  // running, as the time limits use it.
  shared_->clock = clock ? clock : &platform::systemClock();
}

// Asks the probe anew at each call, so the answer holds for the moment only.
bool DiroOstrelTubeClient::isCurrent() const { return isCurrentFor(*shared_); }

platform::Task<std::vector<DiroYoutubeVideo>> DiroOstrelTubeClient::search(std::string topic) const {
  // The steps get their own share of the state and their own copy of the topic, so neither the
  // client nor the caller's text has to outlive the task.
  return guarded(shared_, searchSteps(shared_, std::move(topic)));
}

platform::Task<DiroOstrelTubeLesson> DiroOstrelTubeClient::createLesson(DiroYoutubeVideo video, std::string topic,
                                                                        std::string version) const {
  return guarded(shared_, lessonSteps(shared_, std::move(video), std::move(topic), std::move(version)));
}

platform::Task<DiroOstrelTubeChatReply> DiroOstrelTubeClient::ask(std::string videoId,
                                                                  std::vector<DiroOstrelTubeTurn> history,
                                                                  std::string question) const {
  return guarded(shared_, askSteps(shared_, std::move(videoId), std::move(history), std::move(question)));
}

}  // namespace diro::media
