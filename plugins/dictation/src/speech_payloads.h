#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The texts that dictation sends to the application, built exactly as the application reads
// them (member order fixed, no white space).
namespace dictavox {

// The raw content of the first string member `key` of a recogniser result, escapes kept, so
// it can be placed into another JSON string unchanged. Empty when the member is missing.
std::string ExtractRawString(std::string_view json, std::string_view key);

// The "textRecognition" payload for recognised text (already JSON-escaped by the recogniser).
std::string BuildResultJson(std::string_view text, bool final);

// The "notifyError" payload: the message escaped byte by byte for JSON.
std::string BuildErrorJson(std::string_view message, bool permanent);

// Appends an utterance's text to a transcript, one space between texts; empty text is skipped.
void AppendText(std::string& transcript, std::string_view text);

// Level of a chunk of signed 16-bit little-endian samples in dB relative to full scale;
// -160 for digital silence. A trailing odd byte is ignored.
double SoundLevel(const char* bytes, std::size_t length);

}  // namespace dictavox
