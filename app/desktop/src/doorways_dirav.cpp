/*
 * Turns a file label into a local record whose id and room both follow from the label, so the same
 * input gives the same record each time.
 */
#include <diro/desktop/doorways_dirav.h>

#include <diro/platform/fnv_hash.h>
#include <diro/platform/utf16_text.h>

#include <cstdint>

namespace diro::desktop {
namespace {

std::string flag(bool value) { return value ? "true" : "false"; }

}  // namespace

DiroDoorwaysCoordinate diroDoorwaysLocalCoordinate(const DiroDoorwaysMatrix& matrix, const std::string& label) {
  constexpr std::uint64_t kLow31 = (1ULL << 31) - 1;
  std::uint64_t h = 17;
  // For "A" this gives 17 * 31 + 65 = 592. Masking at each step keeps h below 2^31, so the
  // multiplication cannot overflow 64 bits.
  for (char16_t unit : platform::toUtf16(label)) h = (h * 31 + unit) & kLow31;
  return matrix.coordinateForRoomIndex(static_cast<std::int64_t>(h % static_cast<std::uint64_t>(matrix.mappedRooms())));
}

DiroDoorwaysDiravRecord diroDoorwaysPrepareRecord(const DiroDoorwaysMatrix& matrix, const std::string& label,
                                                  bool singleDirav, bool doubleDirav) {
  // The matrix plays no part in the id, so one label keeps its id in both spaces while its room
  // may differ.
  return {.id = "local-" + std::to_string(platform::fnv1a64(label)) + "-" + flag(singleDirav) + "-" + flag(doubleDirav),
          .fileLabel = label,
          .coordinate = diroDoorwaysLocalCoordinate(matrix, label),
          .singleDirav = singleDirav,
          .doubleDirav = doubleDirav,
          .localOnly = true};
}

}  // namespace diro::desktop
