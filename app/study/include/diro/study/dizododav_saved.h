#pragma once

// DizododavSaved: the private archive of the Bible study workspace, one per owner (each
// signed-in account, and the signed-out device): the verses saved, highlighted or annotated
// and the generated studies kept from earlier sessions. It lives as one compact JSON text
// under "dizododav.saved.v1." + the SHA-256 of the owner's scope in the preference store.
//
// Every change re-reads the stored text, applies itself to what is stored at that moment,
// checks the limits, writes the whole text back and only then shows in memory. Changes for
// one owner are chained across every open archive object of the process, so two screens
// saving at once keep each other's changes. Main loop only.
//
//   auto saved = co_await DizododavSaved::open(uid);
//   co_await saved->patchPassage("John 3:16", std::nullopt, "43:3:16", verse.text());

#include <diro/platform/iso_time.h>
#include <diro/platform/json.h>
#include <diro/platform/preferences.h>
#include <diro/platform/task.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::study {

inline constexpr const char* kDizododavSavedKeyPrefix = "dizododav.saved.v1.";
inline constexpr std::size_t kDizododavSavedByteLimit = 8388608;
inline constexpr std::size_t kDizododavSavedPassageLimit = 500;
inline constexpr std::size_t kDizododavSavedStudyLimit = 200;

class DizododavSavedPassage {
 public:
  struct Fields {
    std::string reference;
    std::string label;
    std::string text;
    std::string note;
    bool highlighted = false;
  };
  // FormatError "Invalid saved <member>." for a reference (1-100), label (1-200), text
  // (1-16,000) that is missing, blank or too long, or a note over 12,000 UTF-16 units;
  // "highlighted" is true only when it is the JSON value true.
  static DizododavSavedPassage fromJson(const platform::OrderedJson& map);
  // "reference", "label", "text", "note", "highlighted", in this order.
  platform::OrderedJson toJson() const;

  const std::string& reference() const { return fields_.reference; }
  const std::string& label() const { return fields_.label; }
  const std::string& text() const { return fields_.text; }
  const std::string& note() const { return fields_.note; }
  bool highlighted() const { return fields_.highlighted; }

 private:
  explicit DizododavSavedPassage(Fields fields) : fields_(std::move(fields)) {}
  Fields fields_;
};

class DizododavSavedStudy {
 public:
  // FormatError "Invalid saved <member>." for id (1-100), query (1-500), bibleStudy and
  // codexStudy (0-64,000), createdAt (1-80, then the ISO date parser's error), "Invalid
  // saved citations." for anything but an array of at most 50 objects.
  static DizododavSavedStudy fromJson(const platform::OrderedJson& map);
  // "id", "query", "bibleStudy", "codexStudy", "citations", "createdAt", in this order.
  platform::OrderedJson toJson() const;

  const std::string& id() const { return id_; }
  const std::string& query() const { return query_; }
  const std::string& bibleStudy() const { return bibleStudy_; }
  const std::string& codexStudy() const { return codexStudy_; }
  platform::UtcTime createdAt() const { return createdAt_; }
  const std::vector<platform::OrderedJson>& citations() const { return citations_; }

 private:
  DizododavSavedStudy() = default;
  std::string id_, query_, bibleStudy_, codexStudy_;
  platform::UtcTime createdAt_{};
  std::vector<platform::OrderedJson> citations_;
};

// A filter over an archive's lists; each record's lower-case search text is made once.
class DizododavSavedSearch {
 public:
  DizododavSavedSearch(std::vector<DizododavSavedPassage> passages, std::vector<DizododavSavedStudy> studies);
  // `query` lower-cased and trimmed by the caller; empty gives the whole list. Order kept.
  std::vector<DizododavSavedPassage> passagesMatching(std::string_view query) const;
  // A match in the study's texts, in its citations' compact JSON, or across the seam between
  // the two: exactly a search of the two texts joined.
  std::vector<DizododavSavedStudy> studiesMatching(std::string_view query) const;

 private:
  std::vector<DizododavSavedPassage> passages_;
  std::vector<DizododavSavedStudy> studies_;
  mutable std::vector<std::string> passageTexts_;
  mutable std::vector<std::string> studyTexts_;
};

class DizododavSaved : public std::enable_shared_from_this<DizododavSaved> {
 public:
  // "account:" + the trimmed owner id, or "device:signed-out" when it is blank.
  static std::string scope(std::string_view ownerId);
  // "dizododav.saved.v1." + the lower-case hex SHA-256 of the scope.
  static std::string storageKey(std::string_view ownerId);

  // The owner's archive with its stored content, after any write of that owner still under
  // way. FormatError "Saved archive exceeds its limit." beyond 8,388,608 bytes, "Saved
  // archive is invalid." for another shape, the JSON reader's error or a member's error for
  // the rest; the stored text is left as it is.
  static platform::Task<std::shared_ptr<DizododavSaved>> open(std::string ownerId);
  static platform::Task<std::shared_ptr<DizododavSaved>> open(std::string ownerId, platform::PreferenceStore& store);

  DizododavSaved(std::string key, platform::PreferenceStore& store) : key_(std::move(key)), store_(store) {}

  std::optional<DizododavSavedPassage> passage(const std::string& reference) const;
  const std::vector<DizododavSavedPassage>& passages() const { return passages_; }
  // Newest first; equal instants by id.
  const std::vector<DizododavSavedStudy>& studies() const { return studies_; }
  // Made on first use, kept until the next change.
  const DizododavSavedSearch& search();

  // Saves the verse under `reference`: a new one at the end, a saved one in its place. No
  // note keeps the saved note (empty for a new verse); `toggleHighlight` flips the highlight.
  // Fails with the member's error, "Archive is full. Remove an item before saving
  // another." (500 passages, 200 studies or 8,388,608 bytes), "Saved material could not be
  // written." when the store refused; memory then stays as it was.
  platform::Task<void> patchPassage(std::string label, std::optional<std::string> note, std::string reference,
                                    std::string text, bool toggleHighlight = false);
  // An absent entry changes nothing but the text is still written back.
  platform::Task<void> removePassage(std::string reference);
  platform::Task<void> removeStudy(std::string id);

  struct Archive;

 private:
  platform::Task<void> write(std::function<void(Archive&)> change);
  void publish(const Archive& archive);

  std::string key_;
  platform::PreferenceStore& store_;
  std::vector<DizododavSavedPassage> passages_;
  std::vector<DizododavSavedStudy> studies_;
  std::optional<DizododavSavedSearch> search_;
};

}  // namespace diro::study
