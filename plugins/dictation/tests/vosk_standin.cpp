// A stand-in for libvosk.so with the same C functions, for tests: no speech model exists on
// this machine. A "model" is a directory holding a file "standin-script" with one utterance
// per line (the text as JSON string content). The recogniser hears speech in any chunk whose
// level is above a threshold: each loud chunk reveals one more word of the current utterance
// as a partial result, and three quiet chunks after speech end the utterance. A script line
// "!no-recognizer" makes recogniser creation fail.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kSpeechRms = 600.0;
constexpr int kQuietChunksToEnd = 3;

struct Model {
  std::vector<std::string> utterances;
  bool failRecognizer = false;
};

struct Recognizer {
  const Model* model;
  std::size_t utterance = 0;
  std::size_t wordsHeard = 0;
  int quietChunks = 0;
  std::string json;  // the last result, valid until the next call like Vosk's
};

std::mutex counters;
int modelLoads = 0;
int finalResults = 0;
int logLevel = 99;

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string firstWords(const std::string& text, std::size_t count) {
  std::string out;
  const std::vector<std::string> all = words(text);
  for (std::size_t i = 0; i < count && i < all.size(); ++i) out += (i ? " " : "") + all[i];
  return out;
}

const std::string* current(const Recognizer* r) {
  return r->utterance < r->model->utterances.size() ? &r->model->utterances[r->utterance] : nullptr;
}

const char* member(Recognizer* r, const char* key, const std::string& text) {
  // The layout Vosk itself prints, with white space around the colon.
  r->json = std::string("{\n  \"") + key + "\" : \"" + text + "\"\n}";
  return r->json.c_str();
}

}  // namespace

extern "C" {

void vosk_set_log_level(int level) {
  std::lock_guard lock(counters);
  logLevel = level;
}

void* vosk_model_new(const char* path) {
  std::ifstream script(std::string(path) + "/standin-script");
  if (!script) return nullptr;
  auto* model = new Model;
  for (std::string line; std::getline(script, line);) {
    if (line == "!no-recognizer") {
      model->failRecognizer = true;
    } else if (!line.empty()) {
      model->utterances.push_back(line);
    }
  }
  std::lock_guard lock(counters);
  ++modelLoads;
  return model;
}

void vosk_model_free(void* model) { delete static_cast<Model*>(model); }

void* vosk_recognizer_new(void* model, float sampleRate) {
  const auto* m = static_cast<const Model*>(model);
  if (m->failRecognizer || sampleRate != 16000.0f) return nullptr;
  return new Recognizer{m};
}

void vosk_recognizer_free(void* recognizer) { delete static_cast<Recognizer*>(recognizer); }

void vosk_recognizer_set_words(void*, int) {}

int vosk_recognizer_accept_waveform(void* recognizer, const char* data, int length) {
  auto* r = static_cast<Recognizer*>(recognizer);
  double sum = 0.0;
  const int samples = length / 2;
  for (int i = 0; i < samples; ++i) {
    const auto s = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(data[2 * i]) |
                                                              static_cast<unsigned char>(data[2 * i + 1]) << 8));
    sum += static_cast<double>(s) * s;
  }
  const bool loud = samples > 0 && std::sqrt(sum / samples) > kSpeechRms;
  const std::string* utterance = current(r);
  if (!utterance) return 0;
  if (loud) {
    r->quietChunks = 0;
    if (r->wordsHeard < words(*utterance).size()) ++r->wordsHeard;
    return 0;
  }
  if (r->wordsHeard > 0 && ++r->quietChunks >= kQuietChunksToEnd) {
    member(r, "text", *utterance);
    ++r->utterance;
    r->wordsHeard = 0;
    r->quietChunks = 0;
    return 1;
  }
  return 0;
}

const char* vosk_recognizer_result(void* recognizer) {
  auto* r = static_cast<Recognizer*>(recognizer);
  return r->json.empty() ? member(r, "text", "") : r->json.c_str();
}

const char* vosk_recognizer_partial_result(void* recognizer) {
  auto* r = static_cast<Recognizer*>(recognizer);
  const std::string* utterance = current(r);
  return member(r, "partial", utterance ? firstWords(*utterance, r->wordsHeard) : "");
}

// What was heard of the current utterance counts as its whole text, as the real recogniser
// completes an utterance cut off by the end of the stream.
const char* vosk_recognizer_final_result(void* recognizer) {
  auto* r = static_cast<Recognizer*>(recognizer);
  {
    std::lock_guard lock(counters);
    ++finalResults;
  }
  const std::string* utterance = current(r);
  return member(r, "text", utterance && r->wordsHeard > 0 ? *utterance : "");
}

// Test-only inspection of what the engine asked for.
int standin_model_loads() {
  std::lock_guard lock(counters);
  return modelLoads;
}
int standin_final_results() {
  std::lock_guard lock(counters);
  return finalResults;
}
int standin_log_level() {
  std::lock_guard lock(counters);
  return logLevel;
}
}
