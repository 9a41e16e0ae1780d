#pragma once

// A Dirav record: a file label the user typed, turned into a room of the RAM Matrix and kept
// only while the doorways program is open. No file is chosen, read, sent or locked: the label
// is a name, and every record made here is local only.

#include <diro/desktop/doorways_matrix.h>

#include <string>

namespace diro::desktop {

struct DiroDoorwaysDiravRecord {
  // local-<hash of the label>-<single dirav>-<double dirav>; equal ids are one preparation.
  std::string id;
  std::string fileLabel;
  DiroDoorwaysCoordinate coordinate;
  bool singleDirav = false;  // the answers-and-password gate
  bool doubleDirav = false;  // the location gate
  bool localOnly = true;

  bool operator==(const DiroDoorwaysDiravRecord&) const = default;
};

// The room a label lands in: a 31-bit hash of its UTF-16 code units over the matrix's rooms.
DiroDoorwaysCoordinate diroDoorwaysLocalCoordinate(const DiroDoorwaysMatrix& matrix, const std::string& label);

// The record of a label (already trimmed) with the two gates as they stand.
DiroDoorwaysDiravRecord diroDoorwaysPrepareRecord(const DiroDoorwaysMatrix& matrix, const std::string& label,
                                                  bool singleDirav, bool doubleDirav);

}  // namespace diro::desktop
