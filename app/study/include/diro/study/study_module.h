#pragma once

// Study modules: lexicons, concordances, commentaries, dictionaries, translations and
// original-language texts. A module is a manifest (identity, type, licence, verse numbering,
// record count and the SHA-256 of its records file) and the records of that file, verified
// against it. Everything here is pure and immutable, so background workers may build and
// share modules freely.
//
//   StudyModuleManifest manifest = StudyModuleManifest::fromJson(catalog["modules"][0]);
//   StudyModule module = StudyModule::fromBytes(manifest, recordsFileBytes);  // on a worker

#include <diro/platform/json.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::study {

inline constexpr const char* kStudyModuleSchema = "tamblo.dizododav.module.v1";
inline constexpr const char* kStudyRecordsSchema = "tamblo.dizododav.records.v1";
inline constexpr const char* kStudyCatalogSchema = "tamblo.dizododav.catalog.v1";
inline constexpr std::size_t kStudyRecordsByteLimit = 20971520;
inline constexpr std::int64_t kStudyRecordCountLimit = 100000;

enum class StudyModuleType { commentary, lexicon, dictionary, concordance, translation, original };

std::string_view nameOf(StudyModuleType type);
// ArgumentError (argument "name") for any other name than the six.
StudyModuleType studyModuleTypeByName(std::string_view name);
// Commentaries, translations and original texts: records anchored to verses.
bool isPassageType(StudyModuleType type);

class StudyModuleManifest {
 public:
  struct Fields {
    std::string id;
    std::string title;
    std::string language;
    std::string version;
    std::string license;
    std::string attribution;
    std::string sourceUrl;
    std::string referenceSystem;
    std::string sha256;
    std::optional<std::string> asset;
    std::int64_t recordCount = 0;
    StudyModuleType type = StudyModuleType::commentary;
  };

  // Checks, stopping at the first failure (FormatError unless noted): the text fields id,
  // title, language, version, license, attribution, sourceUrl, referenceSystem and sha256
  // ("Invalid resource <key>."); the type ("Invalid resource type.", an unknown name is an
  // ArgumentError); schema, id pattern, digest pattern and record count together ("Invalid
  // Divizivir resource manifest."); the source link ("A resource needs a valid source
  // link."); the packaged path ("Invalid bundled resource path."). Texts are kept trimmed,
  // the path as given.
  static StudyModuleManifest fromJson(const platform::Json& map);

  // The written form: schema, id, title, type, language, version, license, attribution,
  // sourceUrl, referenceSystem, sha256, recordCount, then asset only when present.
  platform::OrderedJson toJson() const;
  // The compact text of toJson(): two manifests describe the same module exactly when their
  // canonical forms are equal.
  std::string canonicalForm() const;
  bool operator==(const StudyModuleManifest& other) const { return canonicalForm() == other.canonicalForm(); }

  const std::string& id() const { return fields_.id; }
  const std::string& title() const { return fields_.title; }
  const std::string& language() const { return fields_.language; }
  const std::string& version() const { return fields_.version; }
  const std::string& license() const { return fields_.license; }
  const std::string& attribution() const { return fields_.attribution; }
  const std::string& sourceUrl() const { return fields_.sourceUrl; }
  const std::string& referenceSystem() const { return fields_.referenceSystem; }
  const std::string& sha256() const { return fields_.sha256; }
  const std::optional<std::string>& asset() const { return fields_.asset; }
  std::int64_t recordCount() const { return fields_.recordCount; }
  StudyModuleType type() const { return fields_.type; }

 private:
  explicit StudyModuleManifest(Fields fields) : fields_(std::move(fields)) {}
  Fields fields_;
};

class StudyRecord {
 public:
  struct Fields {
    std::string id;
    std::string original;
    std::string transliteration;
    std::string form;
    std::string gloss;
    std::string definition;
    std::string text;
    std::string reference;
    std::vector<std::string> aliases;
  };

  // Reads id (text rule, "Invalid resource id."), the optional texts ("Invalid entry
  // <key>."), the aliases ("Invalid resource aliases."), then requires a definition or a text
  // ("Resource entry has no content.") and a reference of three numbers ("Invalid resource
  // reference."). Optional texts are kept exactly as received.
  static StudyRecord fromJson(const platform::Json& map);

  const std::string& id() const { return fields_.id; }
  const std::string& original() const { return fields_.original; }
  const std::string& transliteration() const { return fields_.transliteration; }
  const std::string& form() const { return fields_.form; }
  const std::string& gloss() const { return fields_.gloss; }
  const std::string& definition() const { return fields_.definition; }
  const std::string& text() const { return fields_.text; }
  const std::string& reference() const { return fields_.reference; }
  const std::vector<std::string>& aliases() const { return fields_.aliases; }

 private:
  explicit StudyRecord(Fields fields) : fields_(std::move(fields)) {}
  Fields fields_;
};

class StudyModule {
 public:
  // Verifies a records file against its manifest, in this order: size and SHA-256 ("Resource
  // integrity check failed."), strict UTF-8 and JSON, the records schema ("Invalid Divizivir
  // resource JSON."), the count ("Resource entry count differs."), then each record ("Invalid
  // resource entry.", the record's own errors, "Duplicate resource entry.", "Passage resource
  // entry needs a reference."). Nothing is built when any check fails. Run it on a worker.
  static StudyModule fromBytes(const StudyModuleManifest& manifest, std::string_view bytes);

  StudyModule(StudyModuleManifest manifest, std::vector<StudyRecord> records);

  const StudyModuleManifest& manifest() const { return manifest_; }
  // In file order; shared by every copy of the module.
  const std::vector<StudyRecord>& records() const { return *records_; }

 private:
  StudyModuleManifest manifest_;
  std::shared_ptr<const std::vector<StudyRecord>> records_;
};

}  // namespace diro::study
