/*
 * Keeps an owner's saved passages and studies as one JSON text in the preference store, under a
 * key derived from the owner. Opening waits for pending writes of that key, reloads the store,
 * decodes the text and publishes sorted lists. A change goes through write, which takes a turn in
 * the key's queue, decodes the stored text afresh, edits it, checks the limits, stores it and then
 * publishes. Readers see the published copies, never a half-made change. Searches run on a
 * snapshot that is dropped at the next publish.
 */
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/study/dizododav_saved.h>
#include <diro/study/study_text.h>

#include <algorithm>
#include <unordered_map>

namespace diro::study {

namespace {

using platform::OrderedJson;

const char* const kFullMessage = "Archive is full. Remove an item before saving another.";

// A member text: present, a text, not blank unless `mayBeEmpty`, at most `limit` units.
std::string savedText(const OrderedJson& map, const std::string& member, int limit, bool mayBeEmpty) {
  auto found = map.find(member);
  if (found == map.end() || !found->is_string()) throw FormatError("Invalid saved " + member + ".");
  const auto& text = found->get_ref<const std::string&>();
  // The limit counts UTF-16 units, not bytes, so a character outside the basic plane counts as
  // two. Blankness is judged on the trimmed text, but the text is returned untrimmed.
  if ((!mayBeEmpty && trimmed(text).empty()) || utf16Units(text) > limit) {
    throw FormatError("Invalid saved " + member + ".");
  }
  return text;
}

// Keys in insertion order; a repeated key takes the new value in the first one's place.
template <class T>
class InsertionMap {
 public:
  void put(const std::string& key, T value) {
    auto found = index_.find(key);
    if (found != index_.end()) {
      entries_[found->second].second = std::move(value);
      return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
  }
  void erase(const std::string& key) {
    auto found = index_.find(key);
    if (found == index_.end()) return;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(found->second));
    // Removing an entry moves the later ones down by one, so their stored positions are wrong and
    // the index is rebuilt. Erasing the first of a, b, c leaves b at 0 and c at 1.
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  }
  // The pointer goes into the vector, so it holds only until the next put or erase.
  const T* find(const std::string& key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &entries_[found->second].second;
  }
  std::size_t size() const { return entries_.size(); }
  std::vector<T> values() const {
    std::vector<T> values;
    values.reserve(entries_.size());
    for (const auto& entry : entries_) values.push_back(entry.second);
    return values;
  }

 private:
  std::vector<std::pair<std::string, T>> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace

// The stored form in memory: passages keyed by reference and studies by id, both in the order they
// were first put in.
struct DizododavSaved::Archive {
  InsertionMap<DizododavSavedPassage> passages;
  InsertionMap<DizododavSavedStudy> studies;

  // No stored text means an empty archive. Text that is too long, malformed or over a count limit
  // throws, so a write over an unreadable archive stops before it replaces it.
  static Archive decode(const std::optional<std::string>& stored) {
    Archive archive;
    if (!stored) return archive;
    if (stored->size() > kDizododavSavedByteLimit) throw FormatError("Saved archive exceeds its limit.");
    OrderedJson document = platform::parseOrderedJson(*stored, "The saved archive");
    // A document that is not an object gets end() for all three members and so fails the same test
    // as one with a member missing.
    auto schema = document.is_object() ? document.find("schema") : document.end();
    auto passages = document.is_object() ? document.find("passages") : document.end();
    auto studies = document.is_object() ? document.find("studies") : document.end();
    if (schema == document.end() || !schema->is_number_integer() || *schema != 1 || passages == document.end() ||
        !passages->is_array() || passages->size() > kDizododavSavedPassageLimit || studies == document.end() ||
        !studies->is_array() || studies->size() > kDizododavSavedStudyLimit) {
      throw FormatError("Saved archive is invalid.");
    }
    for (const OrderedJson& element : *passages) {
      if (!element.is_object()) throw FormatError("Saved archive is invalid.");
      DizododavSavedPassage passage = DizododavSavedPassage::fromJson(element);
      // Copied out first, because the passage is moved from in the same call that needs its key.
      // If a reference occurs twice in the array, the later record wins but keeps the earlier
      // one's place.
      const std::string reference = passage.reference();
      archive.passages.put(reference, std::move(passage));
    }
    for (const OrderedJson& element : *studies) {
      if (!element.is_object()) throw FormatError("Saved archive is invalid.");
      DizododavSavedStudy study = DizododavSavedStudy::fromJson(element);
      const std::string id = study.id();
      archive.studies.put(id, std::move(study));
    }
    return archive;
  }

  // Writes the shape that decode reads, with the entries in archive order, so a round trip keeps
  // that order.
  std::string encode() const {
    // Assembled as text: the records are small objects, the arrays may be long.
    std::string text = "{\"schema\":1,\"passages\":[";
    bool first = true;
    for (const auto& passage : passages.values()) {
      if (!first) text += ',';
      first = false;
      text += passage.toJson().dump();
    }
    text += "],\"studies\":[";
    first = true;
    for (const auto& study : studies.values()) {
      if (!first) text += ',';
      first = false;
      text += study.toJson().dump();
    }
    text += "]}";
    return text;
  }
};

DizododavSavedPassage DizododavSavedPassage::fromJson(const OrderedJson& map) {
  Fields fields;
  fields.reference = savedText(map, "reference", 100, false);
  fields.label = savedText(map, "label", 200, false);
  fields.text = savedText(map, "text", 16000, false);
  fields.note = savedText(map, "note", 12000, true);
  // Lenient, unlike the other members: a missing or non-boolean flag reads as false instead of
  // making the whole archive invalid.
  auto highlighted = map.find("highlighted");
  fields.highlighted = highlighted != map.end() && highlighted->is_boolean() && highlighted->get<bool>();
  return DizododavSavedPassage(std::move(fields));
}

OrderedJson DizododavSavedPassage::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["reference"] = fields_.reference;
  json["label"] = fields_.label;
  json["text"] = fields_.text;
  json["note"] = fields_.note;
  json["highlighted"] = fields_.highlighted;
  return json;
}

// The two study texts may be empty but must be present. Citations are kept as the raw objects they
// were, at most 50, with no look at their members.
DizododavSavedStudy DizododavSavedStudy::fromJson(const OrderedJson& map) {
  DizododavSavedStudy study;
  study.id_ = savedText(map, "id", 100, false);
  study.query_ = savedText(map, "query", 500, false);
  study.bibleStudy_ = savedText(map, "bibleStudy", 64000, true);
  study.codexStudy_ = savedText(map, "codexStudy", 64000, true);
  auto citations = map.find("citations");
  if (citations == map.end() || !citations->is_array() || citations->size() > 50) {
    throw FormatError("Invalid saved citations.");
  }
  for (const OrderedJson& citation : *citations) {
    if (!citation.is_object()) throw FormatError("Invalid saved citations.");
    study.citations_.push_back(citation);
  }
  study.createdAt_ = platform::parseIsoDateTime(savedText(map, "createdAt", 80, false));
  return study;
}

OrderedJson DizododavSavedStudy::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["id"] = id_;
  json["query"] = query_;
  json["bibleStudy"] = bibleStudy_;
  json["codexStudy"] = codexStudy_;
  json["citations"] = OrderedJson(citations_);
  json["createdAt"] = platform::formatIsoUtc(createdAt_);
  return json;
}

DizododavSavedSearch::DizododavSavedSearch(std::vector<DizododavSavedPassage> passages,
                                           std::vector<DizododavSavedStudy> studies)
    : passages_(std::move(passages)), studies_(std::move(studies)) {}

// The query is matched as given against lowered text, so the caller must pass it already lowered:
// "Grace" would find nothing where "grace" does. An empty query returns the whole list.
std::vector<DizododavSavedPassage> DizododavSavedSearch::passagesMatching(std::string_view query) const {
  if (query.empty()) return passages_;
  auto& texts = passageTexts_;
  // An empty vector stands for "not built yet". The texts are lowered once, on the first real
  // query, and stay in step with the passages by position.
  if (texts.empty()) {
    for (const auto& passage : passages_) {
      texts.push_back(lowered(passage.label() + " " + passage.text() + " " + passage.note()));
    }
  }
  std::vector<DizododavSavedPassage> found;
  for (std::size_t i = 0; i < passages_.size(); ++i) {
    if (texts[i].find(query) != std::string::npos) found.push_back(passages_[i]);
  }
  return found;
}

std::vector<DizododavSavedStudy> DizododavSavedSearch::studiesMatching(std::string_view query) const {
  if (query.empty()) return studies_;
  auto& texts = studyTexts_;
  if (texts.empty()) {
    for (const auto& study : studies_) {
      // The closing space is the seam to the citations' text, which the loop below appends.
      texts.push_back(lowered(study.query() + " " + study.bibleStudy() + " " + study.codexStudy() + " "));
    }
  }
  std::vector<DizododavSavedStudy> found;
  for (std::size_t i = 0; i < studies_.size(); ++i) {
    // The citations' text is made afresh; a match across the seam is a match of the joined text.
    const std::string joined = texts[i] + lowered(OrderedJson(studies_[i].citations()).dump());
    if (joined.find(query) != std::string::npos) found.push_back(studies_[i]);
  }
  return found;
}

// The prefixes keep the two kinds of owner apart: an owner named "device:signed-out" becomes
// "account:device:signed-out" and does not share the signed-out archive. Blank and empty owners
// are both signed out.
std::string DizododavSaved::scope(std::string_view ownerId) {
  std::string_view owner = trimmed(ownerId);
  return owner.empty() ? std::string("device:signed-out") : "account:" + std::string(owner);
}

// The scope is hashed, so the owner's id does not appear in the preference key. Changing scope or
// the prefix would leave existing archives unreachable.
std::string DizododavSaved::storageKey(std::string_view ownerId) {
  return kDizododavSavedKeyPrefix + platform::sha256Hex(scope(ownerId));
}

platform::Task<std::shared_ptr<DizododavSaved>> DizododavSaved::open(std::string ownerId) {
  return open(std::move(ownerId), platform::PreferenceStore::shared());
}

platform::Task<std::shared_ptr<DizododavSaved>> DizododavSaved::open(std::string ownerId,
                                                                     platform::PreferenceStore& store) {
  auto saved = std::make_shared<DizododavSaved>(storageKey(ownerId), store);
  // Waits behind the key's writes, whichever object started them; their failures are theirs.
  auto pending = platform::KeyedSerialQueues::shared().idle(saved->key_);
  co_await std::move(pending);
  platform::Task<void> reading = store.reloadOnWorker();
  co_await std::move(reading);
  // Decoding throws on a bad archive, in which case the caller gets the error and no object.
  saved->publish(Archive::decode(store.getString(saved->key_)));
  co_return saved;
}

// Looks in the published list, not in the store, and returns a copy that stays valid after later
// writes.
std::optional<DizododavSavedPassage> DizododavSaved::passage(const std::string& reference) const {
  for (const auto& passage : passages_) {
    if (passage.reference() == reference) return passage;
  }
  return std::nullopt;
}

// Built on first use from the published lists. The reference is good until the next publish, which
// destroys the snapshot.
const DizododavSavedSearch& DizododavSaved::search() {
  if (!search_) search_.emplace(passages_, studies_);
  return *search_;
}

void DizododavSaved::publish(const Archive& archive) {
  passages_ = archive.passages.values();
  studies_ = archive.studies.values();
  // Newest first; studies with the same time are ordered by id, so the order does not depend on
  // how they were stored. Passages keep their archive order.
  std::stable_sort(studies_.begin(), studies_.end(), [](const DizododavSavedStudy& a, const DizododavSavedStudy& b) {
    if (a.createdAt() != b.createdAt()) return a.createdAt() > b.createdAt();
    return a.id() < b.id();
  });
  search_.reset();
}

// Reading, changing and storing happen inside one queued step. Two writes to the same key
// therefore follow each other, and the second starts from the text that the first stored, even if
// they come from different objects.
platform::Task<void> DizododavSaved::write(std::function<void(Archive&)> change) {
  // Held by the step so that this object outlives the write, even if the caller lets go of it.
  auto self = shared_from_this();
  auto step = [self, change = std::move(change)]() -> platform::Task<void> {
    platform::PreferenceStore& store = self->store_;
    platform::Task<void> reading = store.reloadOnWorker();
    co_await std::move(reading);
    Archive archive = Archive::decode(store.getString(self->key_));
    change(archive);
    // Counted after the change, so editing a passage in a full archive still works while adding a
    // new one throws. Nothing has been stored at this point.
    if (archive.passages.size() > kDizododavSavedPassageLimit || archive.studies.size() > kDizododavSavedStudyLimit) {
      throw FormatError(kFullMessage);
    }
    const std::string text = archive.encode();
    if (text.size() > kDizododavSavedByteLimit) throw FormatError(kFullMessage);
    try {
      platform::PreferenceWrite writing = store.setString(self->key_, text);
      const bool written = co_await writing;
      if (!written) throw StateError("Saved material could not be written.");
    } catch (...) {
      // The store is reloaded after a failed write. An error from the reload is swallowed so that
      // the caller sees the write's own failure.
      try {
        store.reload();
      } catch (...) {
      }
      throw;
    }
    // Reached only after a successful write, so a failure leaves the published lists as they were.
    self->publish(archive);
    co_return;
  };
  // The place in the key's process-wide chain is taken when this write starts, in start order.
  auto turn = platform::KeyedSerialQueues::shared().run(key_, step);
  co_await std::move(turn);
}

// Adds the passage or replaces it under the same reference. A missing note keeps the existing one,
// while an empty note clears it; label and text are replaced either way.
platform::Task<void> DizododavSaved::patchPassage(std::string label, std::optional<std::string> note,
                                                  std::string reference, std::string text, bool toggleHighlight) {
  return write([label = std::move(label), note = std::move(note), reference = std::move(reference),
                text = std::move(text), toggleHighlight](Archive& archive) {
    const DizododavSavedPassage* existing = archive.passages.find(reference);
    // The flag flips only when asked: highlighted with a toggle becomes false, a new passage with
    // a toggle becomes true, and without a toggle the old value stays.
    const bool highlighted = (existing && existing->highlighted()) != toggleHighlight;
    OrderedJson candidate = OrderedJson::object();
    candidate["reference"] = reference;
    candidate["label"] = label;
    candidate["text"] = text;
    candidate["note"] = note ? *note : existing ? existing->note() : std::string();
    candidate["highlighted"] = highlighted;
    // Going through fromJson applies the same limits as loading, so a record that could not be
    // read back is refused before it enters the archive.
    archive.passages.put(reference, DizododavSavedPassage::fromJson(candidate));
  });
}

// An unknown reference changes nothing and is no error, though the archive is still stored and
// published again.
platform::Task<void> DizododavSaved::removePassage(std::string reference) {
  return write([reference = std::move(reference)](Archive& archive) { archive.passages.erase(reference); });
}

platform::Task<void> DizododavSaved::removeStudy(std::string id) {
  return write([id = std::move(id)](Archive& archive) { archive.studies.erase(id); });
}

}  // namespace diro::study
