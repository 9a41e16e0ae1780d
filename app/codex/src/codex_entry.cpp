/*
 * Builds the entry, block and chapter records from the library's JSON objects. Text members are
 * read leniently, so a missing or mistyped one becomes a default, while an unusable media URL of
 * an artifact or a malformed block list makes the whole record fail. Entries and blocks keep a
 * shared copy of their source object, and an entry computes its display title on first use.
 */
#include <diro/codex/codex_library.h>
#include <diro/codex/codex_records.h>

#include "codex_json_readers.h"

#include <mutex>

namespace diro::codex {

namespace {

// Matching is case-sensitive and an unknown ending counts as .webp, so "a.PNG" yields ".webp" and
// "a.png" yields ".png".
std::string endingExtension(const std::string& value) {
  auto endsWith = [&value](std::string_view ending) {
    return value.size() >= ending.size() &&
           value.compare(value.size() - ending.size(), ending.size(), ending) == 0;
  };
  if (endsWith(".png")) return ".png";
  if (endsWith(".jpg")) return ".jpg";
  return ".webp";
}

// The safe URL of an artifact's media member, or none when it is empty; an unsafe value fails.
std::optional<std::string> media(const OrderedJson& object, const char* name, const char* prefix,
                                 std::optional<std::string> extension) {
  std::string value = detail::stringOr(detail::member(object, name));
  if (value.empty()) return std::nullopt;
  return DiroCodexLibrary::assetUri(value, extension ? *extension : endingExtension(value), prefix);
}

}  // namespace

// Held through a shared pointer because std::once_flag can be neither copied nor moved, while
// entries are passed by value.
struct DiroCodexEntry::DisplayTitle {
  std::once_flag once;
  std::string text;
};

DiroCodexEntry DiroCodexEntry::fromJson(const OrderedJson& object, const std::string& collection) {
  DiroCodexEntry entry;
  entry.source_ = std::make_shared<const OrderedJson>(object);
  entry.id_ = detail::stringOr(detail::member(object, "id"));
  entry.title_ = detail::stringOr(detail::member(object, "title"), "Untitled");
  entry.description_ = detail::stringOr(detail::member(object, "description"));
  entry.collection_ = collection;
  entry.authors_ = detail::authors(object);
  // Entries of other collections leave both model URIs unset, even if their source has such
  // members.
  if (collection == kArtifactsCollection) {
    entry.modelUri_ = media(object, "model", "artifacts/models/", ".glb");
    entry.visionaryModelUri_ = media(object, "visionaryModel", "artifacts/models/", ".glb");
    // The image is not kept, but an unsafe one fails the entry like an unsafe model.
    media(object, "image", "artifacts/images/", std::nullopt);
  }
  entry.displayTitle_ = std::make_shared<DisplayTitle>();
  return entry;
}

const std::string& DiroCodexEntry::displayTitle() const {
  // Concurrent first calls wait for one computation. If it throws, the flag stays unset and the
  // next call tries again.
  std::call_once(displayTitle_->once, [this] { displayTitle_->text = conciseCodexTitle(title_); });
  return displayTitle_->text;
}

DiroCodexBlock DiroCodexBlock::fromJson(const OrderedJson& object) {
  DiroCodexBlock block;
  block.source_ = std::make_shared<const OrderedJson>(object);
  block.type_ = detail::stringOr(detail::member(object, "type"), "paragraph");
  block.text_ = detail::stringOr(detail::member(object, "text"));
  block.number_ = detail::integer(detail::member(object, "number"));
  return block;
}

DiroCodexChapter DiroCodexChapter::fromJson(const OrderedJson& object,
                                            const std::string& fallbackId) {
  DiroCodexChapter chapter;
  // The fallback replaces an absent or non-string value only; an empty string is kept as it is.
  chapter.id_ = detail::stringOr(detail::member(object, "id"), fallbackId);
  chapter.title_ = detail::stringOr(detail::member(object, "title"), fallbackId);
  for (const OrderedJson& block : detail::maps(detail::member(object, "blocks"))) {
    chapter.blocks_.push_back(DiroCodexBlock::fromJson(block));
  }
  return chapter;
}

}  // namespace diro::codex
