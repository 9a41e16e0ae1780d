#pragma once

// An orb of shares from sender u1 to "me", one per id, each a PDF named after its id: what the
// orbit tests arrange and drag.

#include <diro/cloud/vesh_orbit_layout.h>

#include <string>
#include <vector>

namespace diro::cloud::test {

inline DiroVeshOrb orbOf(const std::vector<std::string>& ids) {
  DiroVeshOrb orb;
  for (const std::string& id : ids) {
    DiroVeshShare share;
    share.shareId = id;
    share.senderUid = "u1";
    share.receiverUid = "me";
    share.fileName = id + ".pdf";
    orb.push_back(share);
  }
  return orb;
}

}  // namespace diro::cloud::test
