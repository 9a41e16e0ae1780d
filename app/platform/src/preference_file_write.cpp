#include "preference_file_write.h"

#include <diro/platform/errors.h>

namespace diro::platform {
namespace {

// `"key": value` as it stands in the object, one level in. A text or number is one line; a
// list or object spans several, and each of its line breaks (the only raw ones: texts escape
// theirs) takes the extra indent.
std::string memberText(const std::string& key, const Json& value) {
  std::string text = "  " + Json(key).dump() + ": ";
  if (!value.is_structured()) return text + value.dump();
  const std::string nested = value.dump(2);
  text.reserve(text.size() + nested.size() + nested.size() / 8);
  for (char c : nested) {
    text += c;
    if (c == '\n') text += "  ";
  }
  return text;
}

}  // namespace

std::string preferenceFileText(const PreferenceStore::Entries& values) {
  if (values.empty()) return "{}\n";
  std::uintmax_t size = 4;  // "{\n" and "\n}\n" less the separator not written before the first
  try {
    for (const auto& [key, entry] : values) {
      if (!entry->fileText) entry->fileText = std::make_shared<const std::string>(memberText(key, entry->value));
      size += entry->fileText->size() + 2;
    }
  } catch (const Json::type_error&) {
    throw ArgumentError("A preference text must be valid UTF-8.");
  }
  if (size > kPreferenceFileLimit) throw ArgumentError("The preferences would pass their size limit.");
  std::string text;
  text.reserve(static_cast<std::size_t>(size));
  text += "{\n";
  bool first = true;
  for (const auto& [key, entry] : values) {
    if (!first) text += ",\n";
    first = false;
    text += *entry->fileText;
  }
  text += "\n}\n";
  return text;
}

void PreferenceStore::FileWrite::run() {
  try {
    const std::string text = preferenceFileText(values_);
    writePrivateFile(file_, asBytes(text), flush_);
    written_ = true;
  } catch (const PrivateFileError& error) {
    // The file system refused the write: the answer is false. A file the store refuses to
    // replace is an error of its own.
    if (error.reason() != PrivateFileRefusal::ioFailure) error_ = std::current_exception();
  } catch (...) {
    error_ = std::current_exception();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  finishedChanged_.notify_all();
}

void PreferenceStore::FileWrite::waitUntilFinished() {
  std::unique_lock<std::mutex> lock(mutex_);
  finishedChanged_.wait(lock, [this] { return finished_; });
}

}  // namespace diro::platform
