/*
 * Turns untrusted JSON into checked study resources. A manifest is read first and describes one
 * resource; the bytes of its records file are then accepted only if their digest, encoding, schema
 * and record count agree with that manifest. Records are checked one by one, and the first bad one
 * rejects the whole module, so a StudyModule made from bytes is complete. Small helpers hold the
 * text, link, path and reference rules that the manifest and record readers share out between
 * them. Failures are reported by exceptions, mostly FormatError.
 */
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/study/study_module.h>
#include <diro/study/study_text.h>

#include <glib.h>

#include <array>
#include <regex>
#include <unordered_set>

namespace diro::study {
namespace {

using platform::Json;
using platform::OrderedJson;

// Indexed by the numeric value of StudyModuleType, so the order must follow the enumerators. The
// names are also what manifests store, so changing one would make existing manifests unreadable.
constexpr std::array<std::string_view, 6> kTypeNames = {"commentary", "lexicon",     "dictionary",
                                                        "concordance", "translation", "original"};

// The text rule: a JSON string, not blank, at most `limit` UTF-16 units as given; kept trimmed.
std::optional<std::string> ruledText(const Json& map, std::string_view key, int limit) {
  auto found = map.find(key);
  if (found == map.end() || !found->is_string()) return std::nullopt;
  const auto& raw = found->get_ref<const std::string&>();
  std::string_view kept = trimmed(raw);
  // The length is taken before trimming: with a limit of 24, a text of 23 letters and two trailing
  // spaces has 25 units and is refused, though the trimmed text would fit.
  if (kept.empty() || utf16Units(raw) > limit) return std::nullopt;
  return std::string(kept);
}

// For required fields: absent, blank, overlong and non-string values all end in the same error,
// which names the key.
std::string manifestText(const Json& map, std::string_view key, int limit) {
  auto text = ruledText(map, key, limit);
  if (!text) throw FormatError("Invalid resource " + std::string(key) + ".");
  return *text;
}

bool isModuleId(const std::string& id) {
  // One letter and up to 79 more characters make 80, the same limit the manifest reader sets for
  // the id.
  static const std::regex pattern("^[a-z][a-z0-9-]{0,79}$");
  return std::regex_match(id, pattern);
}

bool isDigest(const std::string& digest) {
  // Lower case only, because fromBytes compares the digest with a computed one as plain text.
  static const std::regex pattern("^[a-f0-9]{64}$");
  return std::regex_match(digest, pattern);
}

bool isBundledPath(const std::string& path) {
  // The variable part admits neither a slash nor a dot, so a path cannot lead out of this
  // directory.
  static const std::regex pattern("^assets/bible/study_[a-z0-9-]+\\.json$");
  return std::regex_match(path, pattern);
}

// Accepts an absolute https link with a host and without user information.
bool isHttpsSourceLink(const std::string& link) {
  GUri* uri = g_uri_parse(link.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  bool valid = scheme != nullptr && std::string_view(scheme) == "https" && host != nullptr && *host != '\0' &&
               g_uri_get_userinfo(uri) == nullptr;
  // The scheme and host strings belong to the uri, so it may be released only after they have been
  // compared.
  g_uri_unref(uri);
  return valid;
}

// An optional record text: a string or null/absent, at most `limit` units, kept as given.
std::string entryText(const Json& map, std::string_view key, int limit) {
  auto found = map.find(key);
  // Absent, null and "" all come out as an empty string; later checks cannot tell them apart.
  if (found == map.end() || found->is_null()) return {};
  if (!found->is_string() || utf16Units(found->get_ref<const std::string&>()) > limit) {
    throw FormatError("Invalid entry " + std::string(key) + ".");
  }
  return found->get<std::string>();
}

std::vector<std::string> entryAliases(const Json& map) {
  auto found = map.find("aliases");
  if (found == map.end() || found->is_null()) return {};
  // At most 40 aliases of up to 160 units each. One bad alias rejects the list instead of being
  // dropped.
  if (!found->is_array() || found->size() > 40) throw FormatError("Invalid resource aliases.");
  std::vector<std::string> aliases;
  for (const Json& alias : *found) {
    if (!alias.is_string() || utf16Units(alias.get_ref<const std::string&>()) > 160) {
      throw FormatError("Invalid resource aliases.");
    }
    aliases.push_back(alias.get<std::string>());
  }
  return aliases;
}

// Tests the shape, not the ranges of the three numbers. The repository later compares this text as
// it stands with a reference key.
bool isRecordReference(const std::string& reference) {
  static const std::regex pattern("^[0-9]{1,3}:[0-9]{1,3}:[0-9]{1,3}$");
  return std::regex_match(reference, pattern);
}

}  // namespace

std::string_view nameOf(StudyModuleType type) { return kTypeNames[static_cast<std::size_t>(type)]; }

// The reverse of nameOf, matching the exact spelling. An unknown name raises ArgumentError, which
// the manifest reader passes on unchanged.
StudyModuleType studyModuleTypeByName(std::string_view name) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (kTypeNames[i] == name) return static_cast<StudyModuleType>(i);
  }
  throw ArgumentError("name", std::string(name), "No enum value with that name");
}

// The types whose records belong to a passage: fromBytes demands a reference for each of their
// records, and the repository does not fall back to a word search for them once a passage is
// given.
bool isPassageType(StudyModuleType type) {
  return type == StudyModuleType::commentary || type == StudyModuleType::translation ||
         type == StudyModuleType::original;
}

// Reads the fields first and checks how they fit the format afterwards, so a missing text is
// reported by its key before the schema is looked at.
StudyModuleManifest StudyModuleManifest::fromJson(const Json& map) {
  if (!map.is_object()) throw FormatError("Invalid Divizivir resource manifest.");
  Fields fields;
  fields.id = manifestText(map, "id", 80);
  fields.title = manifestText(map, "title", 160);
  fields.language = manifestText(map, "language", 24);
  fields.version = manifestText(map, "version", 80);
  fields.license = manifestText(map, "license", 160);
  fields.attribution = manifestText(map, "attribution", 1000);
  fields.sourceUrl = manifestText(map, "sourceUrl", 1000);
  fields.referenceSystem = manifestText(map, "referenceSystem", 80);
  fields.sha256 = manifestText(map, "sha256", 64);
  // Read without failing: a path that is not a string counts as absent, a count that is not
  // an integer as 0 (which the range check below refuses).
  if (auto asset = map.find("asset"); asset != map.end() && asset->is_string()) {
    fields.asset = asset->get<std::string>();
  }
  if (auto count = map.find("recordCount"); count != map.end() && count->is_number_integer()) {
    if (count->is_number_unsigned()) {
      // A count above the limit becomes -1 before the cast, since a very large unsigned value
      // could otherwise turn into some other signed number. The range check then refuses -1.
      std::uint64_t value = count->get<std::uint64_t>();
      fields.recordCount = value > static_cast<std::uint64_t>(kStudyRecordCountLimit) ? -1
                                                                                        : static_cast<std::int64_t>(value);
    } else {
      fields.recordCount = count->get<std::int64_t>();
    }
  }
  fields.type = studyModuleTypeByName(manifestText(map, "type", 24));
  auto schema = map.find("schema");
  // The type test comes before the comparison, so a schema that is a number or null counts as a
  // mismatch.
  bool schemaValid = schema != map.end() && schema->is_string() && *schema == kStudyModuleSchema;
  if (!schemaValid || !isModuleId(fields.id) || !isDigest(fields.sha256) ||
      fields.recordCount < 1 || fields.recordCount > kStudyRecordCountLimit) {
    throw FormatError("Invalid Divizivir resource manifest.");
  }
  if (!isHttpsSourceLink(fields.sourceUrl)) throw FormatError("A resource needs a valid source link.");
  if (fields.asset && !isBundledPath(*fields.asset)) {
    throw FormatError("Invalid bundled resource path.");
  }
  return StudyModuleManifest(std::move(fields));
}

// Writes the same keys fromJson reads, in a fixed order, with the trimmed values.
OrderedJson StudyModuleManifest::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["schema"] = kStudyModuleSchema;
  json["id"] = fields_.id;
  json["title"] = fields_.title;
  json["type"] = std::string(nameOf(fields_.type));
  json["language"] = fields_.language;
  json["version"] = fields_.version;
  json["license"] = fields_.license;
  json["attribution"] = fields_.attribution;
  json["sourceUrl"] = fields_.sourceUrl;
  json["referenceSystem"] = fields_.referenceSystem;
  json["sha256"] = fields_.sha256;
  json["recordCount"] = fields_.recordCount;
  // Left out, not written as null, when there is no bundled file.
  if (fields_.asset) json["asset"] = *fields_.asset;
  return json;
}

// The manifest as compact JSON text. Changing the keys or their order in toJson changes this text
// for the same manifest.
std::string StudyModuleManifest::canonicalForm() const { return toJson().dump(); }

// The id is required and kept trimmed; the other texts are optional and kept as given.
StudyRecord StudyRecord::fromJson(const Json& map) {
  if (!map.is_object()) throw FormatError("Invalid resource entry.");
  Fields fields;
  auto id = ruledText(map, "id", 160);
  if (!id) throw FormatError("Invalid resource id.");
  fields.id = std::move(*id);
  fields.original = entryText(map, "original", 500);
  fields.transliteration = entryText(map, "transliteration", 500);
  fields.form = entryText(map, "form", 500);
  fields.gloss = entryText(map, "gloss", 4000);
  fields.definition = entryText(map, "definition", 100000);
  fields.text = entryText(map, "text", 100000);
  fields.reference = entryText(map, "reference", 100);
  fields.aliases = entryAliases(map);
  // A gloss or an original word alone is not enough: a record must have a definition or a text.
  if (fields.definition.empty() && fields.text.empty()) throw FormatError("Resource entry has no content.");
  if (!fields.reference.empty() && !isRecordReference(fields.reference)) {
    throw FormatError("Invalid resource reference.");
  }
  return StudyRecord(std::move(fields));
}

// The records sit behind a shared pointer to const, so copies of a module share one list and
// cannot alter it for each other.
StudyModule::StudyModule(StudyModuleManifest manifest, std::vector<StudyRecord> records)
    : manifest_(std::move(manifest)),
      records_(std::make_shared<const std::vector<StudyRecord>>(std::move(records))) {}

// Goes from cheap and general checks to detailed ones; nothing is parsed until the bytes are known
// to be those the manifest describes.
StudyModule StudyModule::fromBytes(const StudyModuleManifest& manifest, std::string_view bytes) {
  // The size is tested first, so an oversized file is refused without being hashed.
  if (bytes.size() > kStudyRecordsByteLimit || platform::sha256Hex(bytes) != manifest.sha256()) {
    throw FormatError("Resource integrity check failed.");
  }
  if (!isStrictUtf8(bytes)) throw FormatError("The resource file is not valid UTF-8.");
  Json document = platform::parseJson(bytes, "The resource file");
  auto schema = document.is_object() ? document.find("schema") : document.end();
  auto entries = document.is_object() ? document.find("records") : document.end();
  if (!document.is_object() || schema == document.end() || *schema != kStudyRecordsSchema ||
      entries == document.end() || !entries->is_array()) {
    throw FormatError("Invalid Divizivir resource JSON.");
  }
  // Checked before the records are read, so a wrong count is reported without decoding any of
  // them.
  if (static_cast<std::int64_t>(entries->size()) != manifest.recordCount()) {
    throw FormatError("Resource entry count differs.");
  }
  std::vector<StudyRecord> records;
  records.reserve(entries->size());
  std::unordered_set<std::string> seen;
  const bool anchored = isPassageType(manifest.type());
  for (const Json& entry : *entries) {
    StudyRecord record = StudyRecord::fromJson(entry);
    // Ids are compared after trimming, so "a1" and "a1 " count as the same entry.
    if (!seen.insert(record.id()).second) throw FormatError("Duplicate resource entry.");
    if (anchored && record.reference().empty()) {
      throw FormatError("Passage resource entry needs a reference.");
    }
    records.push_back(std::move(record));
  }
  return StudyModule(manifest, std::move(records));
}

}  // namespace diro::study
