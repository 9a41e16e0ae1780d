#pragma once

// The public library's value records: an entry of a catalogue or a search page, a book with its
// chapters and blocks. Built from the library's JSON objects; immutable once built. A list
// member of the wrong shape fails the whole record with a FormatError ("Expected a JSON
// array.", "Expected a JSON object."); an unsafe artifact media path fails it with the asset
// URL's error; every other member of the wrong type falls back to its default.

#include <diro/platform/json.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::codex {

using platform::OrderedJson;

inline constexpr const char* kCodexCollection = "codex";
inline constexpr const char* kRestoredCollection = "restored";
inline constexpr const char* kArtifactsCollection = "artifacts";

class DiroCodexEntry {
 public:
  static DiroCodexEntry fromJson(const OrderedJson& object,
                                 const std::string& collection = kCodexCollection);

  // The object as the library delivered it (the bookshelf stores it).
  const OrderedJson& source() const { return *source_; }
  const std::string& id() const { return id_; }
  const std::string& title() const { return title_; }
  const std::string& description() const { return description_; }
  const std::string& collection() const { return collection_; }
  const std::vector<std::string>& authors() const { return authors_; }
  // Artifacts only: the safe library URLs of the model and of the visionary model.
  const std::optional<std::string>& modelUri() const { return modelUri_; }
  const std::optional<std::string>& visionaryModelUri() const { return visionaryModelUri_; }
  // conciseCodexTitle(title()), worked out on first use and kept (copies share it).
  const std::string& displayTitle() const;

 private:
  struct DisplayTitle;

  std::shared_ptr<const OrderedJson> source_;
  std::string id_;
  std::string title_;
  std::string description_;
  std::string collection_;
  std::vector<std::string> authors_;
  std::optional<std::string> modelUri_;
  std::optional<std::string> visionaryModelUri_;
  std::shared_ptr<DisplayTitle> displayTitle_;
};

class DiroCodexBlock {
 public:
  static DiroCodexBlock fromJson(const OrderedJson& object);

  const OrderedJson& source() const { return *source_; }
  // "type" when it is a string, else "paragraph".
  const std::string& type() const { return type_; }
  const std::string& text() const { return text_; }
  const std::optional<std::int64_t>& number() const { return number_; }

 private:
  std::shared_ptr<const OrderedJson> source_;
  std::string type_;
  std::string text_;
  std::optional<std::int64_t> number_;
};

class DiroCodexChapter {
 public:
  static DiroCodexChapter fromJson(const OrderedJson& object,
                                   const std::string& fallbackId = "chapter");

  const std::string& id() const { return id_; }
  const std::string& title() const { return title_; }
  const std::vector<DiroCodexBlock>& blocks() const { return blocks_; }

 private:
  std::string id_;
  std::string title_;
  std::vector<DiroCodexBlock> blocks_;
};

class DiroCodexBook {
 public:
  static DiroCodexBook fromJson(const OrderedJson& object);

  const std::string& id() const { return id_; }
  const std::string& title() const { return title_; }
  const std::vector<std::string>& authors() const { return authors_; }
  const std::vector<DiroCodexChapter>& chapters() const { return chapters_; }

 private:
  std::string id_;
  std::string title_;
  std::vector<std::string> authors_;
  std::vector<DiroCodexChapter> chapters_;
};

// A short display title for a long descriptive title of a work or a chapter heading: cut at the
// first strong separator from the 12th code unit on, at most about 72 units, trailing
// punctuation removed, words in title case with inner small words in lower case. An empty text
// gives "Untitled Work".
std::string conciseCodexTitle(const std::string& text);

}  // namespace diro::codex
