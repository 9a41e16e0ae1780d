/*
 * Answers text-correction calls: checks the arguments, runs the correction function on the text
 * and translates the edits' UTF-8 byte offsets into the UTF-16 offsets the reply carries. The
 * installed handler goes through HandleMethodCall to AnswerMethodCall, which builds the response
 * as a plain value; only then is that value sent on the result object. No state is kept here
 * between calls.
 */
#include "wendril_channel.h"

#include <exception>
#include <limits>
#include <string>

#include <glib.h>

#include "diro_wendril/correction.h"
#include "utf16_offsets.h"

namespace diro::runner::wendril {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;

constexpr const char* kErrorCode = "invalid-input";

MethodResponse InvalidInput(const char* message) { return MethodResponse::error(kErrorCode, message); }

MethodResponse CorrectText(const std::string& text, uint32_t flags, CorrectFunction correct) {
  // The result is owned here and released before the reply goes out.
  const diro::wendril::Result corrected = correct(text, flags);
  uint64_t textLength = 0;
  // Converting the offset at the very end yields the length in UTF-16 units and also proves the
  // whole text strict UTF-8.
  if (!corrected.ok || !diro::wendril::Utf8ByteOffsetToUtf16(text, text.size(), &textLength)) {
    return InvalidInput("Text could not be processed");
  }
  // The edits are sorted, so one counter walks the text once for all of them.
  diro::wendril::Utf16OffsetCounter counter(text);
  EncodableList edits;
  edits.reserve(corrected.edits.size());
  for (const diro::wendril::Edit& edit : corrected.edits) {
    uint64_t start = 0;
    uint64_t end = 0;
    // One offset beyond the text or inside a character discards the whole reply, so the caller
    // never gets just part of the edits.
    if (!counter.UnitsBefore(edit.start, &start) || !counter.UnitsBefore(edit.end, &end)) {
      return InvalidInput("Edit boundary could not be converted");
    }
    edits.emplace_back(EncodableMap{{"start", static_cast<int64_t>(start)},
                                    {"end", static_cast<int64_t>(end)},
                                    {"replacement", edit.replacement}});
  }
  return MethodResponse::success(EncodableMap{{"version", 1},
                                              {"textLength", static_cast<int64_t>(textLength)},
                                              {"edits", std::move(edits)},
                                              {"hasPendingWork", corrected.hasPendingWork}});
}

}  // namespace

MethodResponse AnswerMethodCall(const engine::MethodCall& call, CorrectFunction correct) {
  if (call.method != "correct") return MethodResponse::notImplemented();
  try {
    const auto* arguments = call.arguments.getIf<EncodableMap>();
    if (arguments == nullptr) return InvalidInput("Expected a map");
    const EncodableValue* text = arguments->find(std::string("text"));
    const EncodableValue* flags = arguments->find(std::string("contextFlags"));
    if (text == nullptr || !text->is<std::string>() || flags == nullptr || !flags->isInteger()) {
      return InvalidInput("Missing text or context");
    }
    // The engine sees the text up to its first NUL character.
    const std::string& whole = text->get<std::string>();
    // With no NUL, find gives npos and substr keeps the whole text. Otherwise the size limit, the
    // offsets and textLength all refer to the shortened text: "ab", a NUL and "cd" are answered
    // with a textLength of 2.
    const std::string input = whole.substr(0, whole.find('\0'));
    const int64_t contextFlags = flags->integer();
    // The range is checked before the cast below, which would otherwise wrap 4294967296 to flags
    // of 0.
    if (input.size() > kMaxTextBytes || contextFlags < 0 ||
        contextFlags > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) {
      return InvalidInput("Input is outside the supported bounds");
    }
    return CorrectText(input, static_cast<uint32_t>(contextFlags), correct);
  } catch (const std::exception& error) {
    // The exception's own text goes to the log only; the caller gets a fixed message.
    g_warning("DIRO wendril: correction failed: %s", error.what());
    return InvalidInput("Text could not be processed");
  }
}

void HandleMethodCall(const engine::MethodCall& call, engine::MethodResult& result) {
  try {
    MethodResponse response = AnswerMethodCall(call);
    switch (response.kind) {
      case MethodResponse::Kind::success:
        result.success(response.value);
        break;
      case MethodResponse::Kind::error:
        result.error(response.code, response.message);
        break;
      case MethodResponse::Kind::notImplemented:
        result.notImplemented();
        break;
    }
  } catch (...) {
    // Only sending the reply can get here (out of memory while encoding it); the result then
    // answers "not implemented" when it is dropped, so the caller never waits for ever.
    g_warning("DIRO wendril: the reply could not be sent");
  }
}

void InstallHandler(const engine::MethodChannel& channel) {
  // The lambda owns `result` just for the length of the call, so the reply has to be given before
  // HandleMethodCall returns.
  channel.setMethodCallHandler(
      [](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        HandleMethodCall(call, *result);
      });
}

}  // namespace diro::runner::wendril
