/*
 * Sends a text over a method channel to be corrected and turns the reply into a result once every
 * field it reads has been checked. correct() measures the text in UTF-16 units, starts the call
 * and a timer, and waits for whichever finishes first. acceptedReply() takes the reply whole or
 * refuses it whole, so a caller never gets part of its edits. A time-out, an error reply, a bad
 * field and an exception all end in the same invalid result, which carries the length of the text.
 */
#include <diro/correction/wendril_channel_engine.h>

#include <diro/platform/completer.h>
#include <diro/platform/utf16_text.h>
#include <diro_engine/method_channel.h>

namespace diro::correction {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// The edits of a reply that passes every check, in reply order; none when any check fails.
std::optional<DiroWendrilResult> acceptedReply(const EncodableValue& reply, int textLength) {
  const auto* map = reply.getIf<EncodableMap>();
  if (map == nullptr) return std::nullopt;
  const EncodableValue* version = map->find(std::string("version"));
  if (version == nullptr || !version->isInteger() || version->integer() != 1) return std::nullopt;
  const EncodableValue* length = map->find(std::string("textLength"));
  // The reply must echo the length that was asked about, which ties its offsets to this text. The
  // unit is UTF-16, not bytes: "né" counts 2 although it takes 3 bytes in UTF-8.
  if (length == nullptr || !length->isInteger() || length->integer() != textLength) return std::nullopt;
  // A missing or null flag is read as no pending work, but a value of another type refuses the
  // reply.
  const EncodableValue* pending = map->find(std::string("hasPendingWork"));
  if (pending != nullptr && !pending->isNull() && !pending->is<bool>()) return std::nullopt;
  const EncodableValue* editsValue = map->find(std::string("edits"));
  const auto* list = editsValue == nullptr ? nullptr : editsValue->getIf<EncodableList>();
  if (list == nullptr) return std::nullopt;

  std::vector<DiroWendrilEdit> edits;
  edits.reserve(list->size());
  for (const EncodableValue& element : *list) {
    const auto* edit = element.getIf<EncodableMap>();
    if (edit == nullptr) return std::nullopt;
    const EncodableValue* start = edit->find(std::string("start"));
    const EncodableValue* end = edit->find(std::string("end"));
    const EncodableValue* replacement = edit->find(std::string("replacement"));
    if (start == nullptr || !start->isInteger() || end == nullptr || !end->isInteger() || replacement == nullptr ||
        !replacement->is<std::string>()) {
      return std::nullopt;
    }
    // The range is checked before the casts, so what reaches them fits an int. An empty range
    // passes, being an insertion. Order and overlap between edits are not looked at here;
    // orderedApplicableEdits() does that.
    if (start->integer() < 0 || start->integer() > end->integer() || end->integer() > textLength) return std::nullopt;
    edits.push_back({static_cast<int>(start->integer()), static_cast<int>(end->integer()),
                     replacement->get<std::string>()});
  }
  const bool hasPendingWork = pending != nullptr && pending->is<bool>() && pending->get<bool>();
  return DiroWendrilResult(textLength, std::move(edits), hasPendingWork, true);
}

}  // namespace

DiroMethodChannelWendrilTextEngine& DiroMethodChannelWendrilTextEngine::instance() {
  static DiroMethodChannelWendrilTextEngine engine;
  return engine;
}

DiroMethodChannelWendrilTextEngine::DiroMethodChannelWendrilTextEngine()
    : DiroMethodChannelWendrilTextEngine(Dependencies{}) {}

DiroMethodChannelWendrilTextEngine::DiroMethodChannelWendrilTextEngine(Dependencies dependencies)
    : dependencies_(dependencies) {}

// Each flag has its own bit, so both together give 3. The finalizing field is not part of the
// number that is sent.
int DiroMethodChannelWendrilTextEngine::contextFlags(const DiroWendrilContext& context) {
  return (context.conversational ? 1 : 0) | (context.dictated ? 2 : 0);
}

platform::Task<DiroWendrilResult> DiroMethodChannelWendrilTextEngine::correct(std::string text,
                                                                             DiroWendrilContext context) {
  const int textLength = platform::utf16Length(text);
  if (!endpoint_) co_return DiroWendrilResult::invalid(textLength);
  try {
    // Whichever comes first, the reply or the time-out, completes the wait; the other is
    // then ignored (a late reply finds the completer already completed).
    platform::Completer<std::optional<engine::MethodResponse>> answered;
    engine::MethodChannel channel(*endpoint_, kChannel);
    channel.invokeMethod("correct",
                         EncodableMap{{"text", text}, {"contextFlags", contextFlags(context)}},
                         [answered](engine::MethodResponse response) mutable {
                           answered.tryComplete(std::optional(std::move(response)));
                         });
    // The time-out completes the wait with an empty optional, which is how it is told apart from a
    // reply below. The handle is a local so that it lives as long as the wait.
    platform::TimerHandle timeout = dependencies_.clock->startTimer(
        kTimeout, [answered]() mutable { answered.tryComplete(std::optional<engine::MethodResponse>()); });
    const std::optional<engine::MethodResponse> response = co_await answered;
    if (!response || !response->ok()) co_return DiroWendrilResult::invalid(textLength);
    co_return acceptedReply(response->value, textLength).value_or(DiroWendrilResult::invalid(textLength));
  } catch (...) {
    co_return DiroWendrilResult::invalid(textLength);
  }
}

}  // namespace diro::correction
