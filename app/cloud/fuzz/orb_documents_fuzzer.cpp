// The document database's replies as Cloud Dara reads them: a query page decoded into field
// maps and then into folder records (sorted as the folder list is), and a single document read
// field by field before a change. Any bytes either give records or fail with FormatError.
#include <diro/cloud/orb_fields.h>
#include <diro/cloud/orb_records.h>
#include <diro/platform/errors.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

using namespace diro::cloud;
using diro::platform::Json;

namespace {

constexpr std::string_view kUid = "alice";
constexpr std::string_view kPrefix = "projects/p/databases/(default)/documents/orb_spheres/";

void readPage(std::string_view body) {
  DiroOrbPage page;
  try {
    page = diroReadOrbPage(body, kPrefix, kUid);
  } catch (const diro::FormatError&) {
    return;
  }
  std::vector<DiroOrbFolder> folders;
  for (const Json& map : page.maps) {
    try {
      folders.push_back(DiroOrbFolder::fromRecord(map, std::string(kUid)));
    } catch (const diro::FormatError&) {
    }
  }
  std::stable_sort(folders.begin(), folders.end(), diroOrbFolderBefore);
}

void readDocument(std::string_view body) {
  // As a document read before a change is (DiroOrbCloud::getDocument).
  const Json doc = diro::platform::parseJsonOrDiscarded(body);
  if (doc.is_discarded()) return;
  for (const char* key : {"uid", "id", "name", "storagePath", "storageUsed", "fileCount", "deleting"}) {
    (void)diroOrbDocString(&doc, key);
    (void)diroOrbDocFlag(&doc, key);
    try {
      (void)diroOrbDocCounter(&doc, key);
    } catch (const diro::FormatError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  readPage(body);
  readDocument(body);
  return 0;
}
