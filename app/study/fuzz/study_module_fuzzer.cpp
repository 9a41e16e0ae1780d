// The study library's formats as they arrive: a reply body of the service (its result, then
// the catalogue's manifests or a module envelope with its Base64 records file), and a records
// file itself under a manifest that carries its digest, as a module whose manifest came from
// the service would. Every input either gives a module or is refused with a FormatError or an
// ArgumentError.
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/study/dizododav_library.h>
#include <diro/study/study_module.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace diro::study;
using diro::platform::Json;
using diro::platform::OrderedJson;

namespace {

template <class Read>
void refusedCleanly(Read read) {
  try {
    read();
  } catch (const diro::FormatError&) {
  } catch (const diro::ArgumentError&) {
  }
}

void readServiceReply(std::string_view body) {
  refusedCleanly([&] {
    const OrderedJson result = DizododavLibrary::readReply(body);
    if (auto modules = result.find("modules"); modules != result.end() && modules->is_array()) {
      for (const OrderedJson& element : *modules) {
        refusedCleanly([&] { (void)StudyModuleManifest::fromJson(Json::parse(element.dump())); });
      }
    }
    const StudyModule module = DizododavLibrary::decodeEnvelope(result);
    if (static_cast<std::int64_t>(module.records().size()) != module.manifest().recordCount()) __builtin_trap();
  });
}

// The records file under a manifest naming its digest and, when it holds a list of records,
// their number, so that the fuzzer reaches the checks of each record.
void readRecordsFile(std::string_view bytes) {
  const Json document = diro::platform::parseJsonOrDiscarded(bytes);
  std::size_t count = 0;
  if (document.is_object() && document.contains("records") && document["records"].is_array()) {
    count = document["records"].size();
  }
  const StudyModuleType types[] = {StudyModuleType::lexicon, StudyModuleType::commentary};
  for (StudyModuleType type : types) {
    const Json manifest{{"schema", kStudyModuleSchema},
                        {"id", "fuzzed-module"},
                        {"title", "Fuzzed"},
                        {"type", std::string(nameOf(type))},
                        {"language", "en"},
                        {"version", "1"},
                        {"license", "Test licence"},
                        {"attribution", "Test attribution"},
                        {"sourceUrl", "https://study.example.test/fuzzed"},
                        {"referenceSystem", "elvar"},
                        {"sha256", diro::platform::sha256Hex(bytes)},
                        {"recordCount", count}};
    refusedCleanly([&] { (void)StudyModule::fromBytes(StudyModuleManifest::fromJson(manifest), bytes); });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  readServiceReply(bytes);
  readRecordsFile(bytes);
  return 0;
}
