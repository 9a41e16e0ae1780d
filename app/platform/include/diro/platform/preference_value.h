#pragma once

// PreferenceValue<T>: one typed setting of the preference store that pages watch. Every
// PreferenceValue of the same store and key sees a change made through any of them (or
// through the store), so two pages that show one setting stay the same.
//
//   PreferenceValue<bool> sounds(PreferenceStore::shared(), "diro.sound.enabled.v1", true);
//   Subscription s = sounds.listen([&] { toggle.set_active(sounds.value()); });
//   PreferenceWrite writing = sounds.set(false);
//   const bool written = co_await writing;
//   if (!written) showSnackBar(*this, {sounds.lastFailure()});
//
// T is bool, std::int64_t, double, std::string or std::vector<std::string>. A stored value of
// another type reads as the fallback. A write goes through the store (atomic, mode 600, off
// the main loop); when it fails, the value goes back to what it was and lastFailure() says so
// in one sentence.

#include <diro/platform/change_notifier.h>
#include <diro/platform/preferences.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::platform {

inline constexpr const char* kPreferenceWriteFailed = "The setting could not be saved.";
inline constexpr const char* kPreferenceReadFailed = "The saved settings could not be read.";

template <class T>
struct PreferenceCodec;

template <>
struct PreferenceCodec<bool> {
  static std::optional<bool> read(PreferenceStore& s, std::string_view k) { return s.getBool(k); }
  static PreferenceWrite write(PreferenceStore& s, std::string_view k, bool v) { return s.setBool(k, v); }
};
template <>
struct PreferenceCodec<std::int64_t> {
  static std::optional<std::int64_t> read(PreferenceStore& s, std::string_view k) {
    return s.getInt(k);
  }
  static PreferenceWrite write(PreferenceStore& s, std::string_view k, std::int64_t v) {
    return s.setInt(k, v);
  }
};
template <>
struct PreferenceCodec<double> {
  static std::optional<double> read(PreferenceStore& s, std::string_view k) {
    return s.getDouble(k);
  }
  static PreferenceWrite write(PreferenceStore& s, std::string_view k, double v) { return s.setDouble(k, v); }
};
template <>
struct PreferenceCodec<std::string> {
  static std::optional<std::string> read(PreferenceStore& s, std::string_view k) {
    return s.getString(k);
  }
  static PreferenceWrite write(PreferenceStore& s, std::string_view k, const std::string& v) {
    return s.setString(k, v);
  }
};
template <>
struct PreferenceCodec<std::vector<std::string>> {
  static std::optional<std::vector<std::string>> read(PreferenceStore& s, std::string_view k) {
    return s.getStringList(k);
  }
  static PreferenceWrite write(PreferenceStore& s, std::string_view k, const std::vector<std::string>& v) {
    return s.setStringList(k, v);
  }
};

template <class T>
class PreferenceValue : public ChangeNotifier {
 public:
  PreferenceValue(PreferenceStore& store, std::string key, T fallback)
      : store_(store), key_(std::move(key)), fallback_(std::move(fallback)), value_(fallback_) {
    refresh(/*notify=*/false);
    changes_ = store_.changes().subscribe([this](const std::string& changed) {
      if (changed.empty() || changed == key_) refresh(/*notify=*/true);
    });
  }

  const std::string& key() const { return key_; }
  // The stored value, or the fallback when none (or one of another type) is stored.
  const T& value() const { return value_; }

  // Stores `value`; every watcher of the key is told at once. The answer, once awaited, is
  // true when it was written; false when the write failed: the value went back to what it
  // was (the watchers are told again) and lastFailure() says so. A refusal of the store
  // (a file it will not read or replace, a value it cannot hold) is such a failure too.
  PreferenceWrite set(T value) {
    Completer<PreferenceWriteOutcome> answer;
    auto finish = [failure = lastFailure_, answer](bool written) mutable {
      *failure = written ? std::string() : std::string(kPreferenceWriteFailed);
      answer.tryComplete(PreferenceWriteOutcome{written, nullptr});
    };
    try {
      PreferenceWrite writing = PreferenceCodec<T>::write(store_, key_, value);
      writing.then([finish](const PreferenceWriteOutcome& outcome) mutable { finish(outcome.written); });
    } catch (const std::exception&) {
      finish(false);
    }
    return PreferenceWrite(std::move(answer));
  }

  // The sentence of the last failed read or write; empty after a success.
  const std::string& lastFailure() const { return *lastFailure_; }

 private:
  void refresh(bool notify) {
    T next = fallback_;
    try {
      next = PreferenceCodec<T>::read(store_, key_).value_or(fallback_);
    } catch (const std::exception&) {
      // An unreadable store keeps what was shown.
      *lastFailure_ = kPreferenceReadFailed;
      return;
    }
    // A read that works again ends the failure it reported.
    lastFailure_->clear();
    if (next == value_) return;
    value_ = std::move(next);
    if (notify) notifyListeners();
  }

  PreferenceStore& store_;
  std::string key_;
  T fallback_;
  T value_;
  // Shared with the answers of writes, which may come after this value is gone.
  std::shared_ptr<std::string> lastFailure_ = std::make_shared<std::string>();
  Subscription changes_;
};

}  // namespace diro::platform
