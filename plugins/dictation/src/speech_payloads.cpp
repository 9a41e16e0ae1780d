/*
 * Reads the text out of recogniser results and builds the JSON payloads and sound levels for the
 * application. Recognised text stays JSON-escaped from ExtractRawString through AppendText to
 * BuildResultJson, whereas BuildErrorJson takes plain text and escapes it itself.
 */
#include "speech_payloads.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace dictavox {

namespace {

// Position of the first `"key"` that is followed by a colon (white space allowed between), so
// that a word result whose value is the key's own name (the word "text") is not taken for it.
std::size_t findMember(std::string_view json, std::string_view quotedKey) {
  for (std::size_t at = json.find(quotedKey); at != std::string_view::npos; at = json.find(quotedKey, at + 1)) {
    const std::size_t next = json.find_first_not_of(" \t\r\n", at + quotedKey.size());
    if (next != std::string_view::npos && json[next] == ':') return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::string ExtractRawString(std::string_view json, std::string_view key) {
  const std::string quotedKey = "\"" + std::string(key) + "\"";
  const std::size_t keyAt = findMember(json, quotedKey);
  if (keyAt == std::string_view::npos) return {};
  // The search starts behind the closing quote of the key, so a colon within the key cannot match.
  const std::size_t colon = json.find(':', keyAt + quotedKey.size());
  if (colon == std::string_view::npos) return {};
  const std::size_t open = json.find('"', colon + 1);
  if (open == std::string_view::npos) return {};
  std::string raw;
  for (std::size_t i = open + 1; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '"') break;
    raw.push_back(c);
    // A backslash takes the next character with it, so an escaped quote does not end the string:
    // a\"b is returned whole, with its backslash.
    if (c == '\\' && i + 1 < json.size()) raw.push_back(json[++i]);
  }
  return raw;
}

// The text is inserted without escaping, so plain text with a quote or backslash would break the
// JSON. The resultType is 2 for a final result and 0 for a partial one.
std::string BuildResultJson(std::string_view text, bool final) {
  std::string json = "{\"alternates\":[{\"recognizedWords\":\"";
  json += text;
  json += "\",\"confidence\":1.0}],\"resultType\":";
  json += final ? '2' : '0';
  json += '}';
  return json;
}

std::string BuildErrorJson(std::string_view message, bool permanent) {
  std::string escaped;
  for (const char c : message) {
    switch (c) {
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '"': escaped += "\\\""; break;
      case '\\': escaped += "\\\\"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          escaped += code;
        } else {
          escaped += c;
        }
    }
  }
  return "{\"errorMsg\":\"" + escaped + "\",\"permanent\":" + (permanent ? "true" : "false") + "}";
}

void AppendText(std::string& transcript, std::string_view text) {
  if (text.empty()) return;
  if (!transcript.empty()) transcript += ' ';
  transcript += text;
}

double SoundLevel(const char* bytes, std::size_t length) {
  const std::size_t samples = length / 2;
  if (samples == 0) return -160.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < samples; ++i) {
    // Bytes are read as unsigned so that the low one cannot sign-extend into the high one. The
    // bytes 00 C0 give 49152, which as int16_t is -16384; a chunk of such samples has an RMS of
    // 16384, about -6 dB.
    const auto lo = static_cast<unsigned char>(bytes[2 * i]);
    const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
    const double sample = static_cast<int16_t>(static_cast<uint16_t>(lo | hi << 8));
    sum += sample * sample;
  }
  const double rms = std::sqrt(sum / static_cast<double>(samples));
  // The logarithm of zero is minus infinity, so silence gets a fixed floor instead.
  return rms == 0.0 ? -160.0 : 20.0 * std::log10(rms / 32768.0);
}

}  // namespace dictavox
