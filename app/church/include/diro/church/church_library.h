#pragma once

// The church's published recordings, read from the hosted document database (REST v1): each
// section lists collections under "churchSections/<section>/items", and each collection its
// recordings under ".../items/<id>/subitems". Lists are read page by page with the signed-in
// user's identity token, titles repaired and sorted in natural order; callers asking for the
// same list with the same token at the same time share one listing. Nothing is kept once a
// listing ends.

#include <diro/platform/http.h>
#include <diro/platform/task.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::church {

// In the order the church screen offers them.
enum class DiroChurchSection { sacraments, stories, sermons };

inline constexpr std::array<DiroChurchSection, 3> kDiroChurchSections = {
    DiroChurchSection::sacraments, DiroChurchSection::stories, DiroChurchSection::sermons};

// The section's segment in the database path: "sacraments", "stories" or "sermons".
std::string diroChurchSectionKey(DiroChurchSection section);

// A collection (in a section's list) or a recording (in a collection's list).
struct DiroChurchRecord {
  std::string id;           // the last segment of the document's name
  std::string title;        // repaired; never blank
  std::string description;  // as stored; empty when absent
  std::optional<std::string> audioUrl;  // only a secure address without user information

  bool operator==(const DiroChurchRecord&) const = default;
};

class DiroChurchLibrary {
 public:
  static constexpr const char* kInvalidCategory = "Invalid Church category.";
  static constexpr const char* kRepeatedPage = "Church returned a repeated page.";

  using IdToken = std::function<platform::Task<std::string>()>;
  using HttpClientFactory = std::function<std::shared_ptr<platform::HttpClient>()>;

  // `documentsRoot`: "https://<host>/v1/projects/<id>/databases/(default)/documents". An empty
  // factory makes plain clients (20 s to connect).
  DiroChurchLibrary(std::string documentsRoot, IdToken idToken, HttpClientFactory makeClient = {});

  // The section's collections, sorted.
  platform::Task<std::vector<DiroChurchRecord>> categories(DiroChurchSection section) const;
  // The recordings of collection `id`, sorted. An id outside [A-Za-z0-9_-]+ fails with
  // FormatError kInvalidCategory before anything is sent.
  platform::Task<std::vector<DiroChurchRecord>> items(DiroChurchSection section, std::string id) const;

  // Failures of both: the token provider's own; the client's time-outs (30 s for the reply and
  // for its body); HttpError "Church unavailable (HTTP <status>)." for a status other than
  // 200; a format error for a malformed page, a number too large in a repaired title, or
  // kRepeatedPage when a page token comes twice within one listing. Nothing partial.

  // "Sermin 12", "SERMON12" and "sermon 012" read "Sermon 12"; "blessed  sacrament" reads
  // "Blessed Sacraments"; anything else stays as stored (not trimmed). FormatError when a
  // repaired number does not fit 64 bits.
  static std::string displayTitle(const std::string& rawTitle);
  // Natural order of display titles, without regard to case: <0, 0 or >0.
  static int compareTitleParts(const std::string& left, const std::string& right);
  // The address when its scheme (read without regard to case, as parsers do) is "https", its host not empty and it carries no user
  // information; else none.
  static std::optional<std::string> audioAddress(const std::string& address);

  // The address, the token provider and the listings in flight, shared with running loads so
  // that they may outlive the library.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::church
