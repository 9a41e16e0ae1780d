#pragma once

// The Aleph library: the two shared volumes of saved answers, "Aleph" and "Revelation", read
// from the hosted document database (REST v1) as one list of numbered readings. Every load
// reads everything anew; nothing is kept between loads.
//
// Chapter n of a volume is the collection "<top>/chapter_<n>/<verses>"; a volume's chapters
// end at the first empty one. Readings without text, with blank text or with a global number
// below 1 are skipped.

#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::dashboard {

// In load order, which is also the reader's sort order.
enum class DiroAlephVolume { aleph, revelation };

inline constexpr std::array<DiroAlephVolume, 2> kDiroAlephVolumes = {DiroAlephVolume::aleph,
                                                                     DiroAlephVolume::revelation};

// "aleph" or "revelation".
std::string diroAlephVolumeKey(DiroAlephVolume volume);
// "Aleph" or "Revelation".
std::string diroAlephVolumeName(DiroAlephVolume volume);
// "ℵ" or "R".
std::string diroAlephVolumeLetter(DiroAlephVolume volume);

struct DiroAlephEntry {
  DiroAlephVolume volume = DiroAlephVolume::aleph;
  std::int64_t globalId = 1;
  std::int64_t chapter = 1;
  // As stored (not trimmed).
  std::string text;

  // "ALEPH CHAPTER 3 · VERSE 12" or "REVELATION 4 · VERSE 77".
  std::string heading() const;
  bool operator==(const DiroAlephEntry&) const = default;
};

// The integer of a document database value: its "integerValue", else its "doubleValue",
// written out and read back as a whole decimal number; 0 when absent or not whole.
std::int64_t diroAlephInteger(const platform::Json& value);

class DiroAlephLibrary {
 public:
  static constexpr const char* kSignInFirst = "Sign in to read your library.";
  static constexpr const char* kRepeatedPage = "Library returned a repeated page.";

  // The documents root address of the project (".../v1/projects/<id>/databases/(default)/documents");
  // may throw (signed out: FormatError kSignInFirst).
  using DocumentsRoot = std::function<std::string()>;
  using IdToken = std::function<platform::Task<std::string>()>;
  using HttpClientFactory = std::function<std::shared_ptr<platform::HttpClient>()>;

  // An empty factory makes plain clients.
  DiroAlephLibrary(DocumentsRoot documentsRoot, IdToken idToken, HttpClientFactory makeClient = {});

  // Every reading of both volumes: Aleph first, then Revelation; chapters ascending, each in
  // the database's order. The first failure fails the load (nothing partial): the root's or
  // the token's own, the client's time-outs (20 s to connect, 30 s for the reply and for its
  // body), "Library unavailable (HTTP <status>)" for a status other than 200, a format error
  // for a malformed page, kRepeatedPage when a page token comes twice within a collection.
  platform::Task<std::vector<DiroAlephEntry>> load() const;

 private:
  DocumentsRoot documentsRoot_;
  IdToken idToken_;
  HttpClientFactory makeClient_;
};

}  // namespace diro::dashboard
