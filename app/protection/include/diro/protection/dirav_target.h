#pragma once

// DiroDiravTarget: the protected item a Dirav request is about: a file on the phone ("local"),
// a cloud file or vault import ("cloud"), or a received share ("shared"). The id "profile" of
// kind "cloud" stands for the user's vault as a whole.

#include <diro/platform/json.h>

#include <string>

namespace diro::protection {

struct DiroDiravTarget {
  std::string kind;
  std::string id;

  // {"kind": kind, "id": id}
  platform::Json toJson() const;

  // The target an envelope's identity names: "<uid>:<kind>:<id>" with exactly these three
  // parts, the first the signed-in user `uid`, the kind one of "local", "cloud", "shared" and
  // the id 1 to 128 of A-Z, a-z, 0-9, "_", "-". FormatError "Sign in to the account that
  // protected this file." for anything else (most often a file another account protected).
  static DiroDiravTarget fromIdentity(const std::string& identity, const std::string& uid);

  bool operator==(const DiroDiravTarget&) const = default;
};

// True for 1 to 128 of A-Z, a-z, 0-9, "_" and "-".
bool diroIsDiravItemId(const std::string& id);
// True for "local", "cloud" and "shared".
bool diroIsDiravKind(const std::string& kind);

}  // namespace diro::protection
