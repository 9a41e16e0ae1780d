#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "diro_engine/method_channel.h"
#include "diro_wendril/correction.h"

namespace diro::runner::wendril {

inline constexpr const char* kChannelName = "diro/wendril";
// The largest text accepted, in UTF-8 bytes; it keeps the synchronous correction short.
inline constexpr std::size_t kMaxTextBytes = 65536;

using CorrectFunction = diro::wendril::Result (*)(const std::string& text, diro::wendril::Context context);

// The answer to one call on the channel, corrected by `correct` (the library's entry unless
// a test stands in for it). Never throws: every failure becomes an "invalid-input" error.
engine::MethodResponse AnswerMethodCall(const engine::MethodCall& call,
                                        CorrectFunction correct = &diro::wendril::Correct);

// Answers one call on `result`; no exception leaves it.
void HandleMethodCall(const engine::MethodCall& call, engine::MethodResult& result);

// Installs HandleMethodCall as the channel's handler.
void InstallHandler(const engine::MethodChannel& channel);

}  // namespace diro::runner::wendril
