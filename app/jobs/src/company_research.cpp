/*
 * Converts a company report between JSON and DiroCompanyResearch. fromMap checks the three lists
 * first, then reads the sections, the contacts, the plain members and the limitations, and throws
 * FormatError at the first thing it cannot accept, so a caller gets a whole report or none. toMap
 * writes the same member names that fromMap reads, so the two have to change together.
 */
#include <diro/jobs/saved_job_search.h>

#include "jobs_text.h"

#include <diro/platform/errors.h>

namespace diro::jobs {
namespace {

using platform::Json;
using platform::OrderedJson;

[[noreturn]] void unreadable() { throw FormatError("Unreadable company report."); }

// A text member that must be present as text (null refused) within `limit` UTF-16 units.
std::string requiredText(const Json& map, const char* key, std::size_t limit) {
  // Empty text passes. A missing member, another JSON kind, text whose length cannot be told and
  // text that is too long are refused: with a limit of 300, 300 units pass and 301 do not.
  auto found = map.find(key);
  if (found == map.end() || !found->is_string()) unreadable();
  const std::string& text = found->get_ref<const std::string&>();
  auto length = detail::utf16Length(text);
  if (!length || *length > limit) unreadable();
  return text;
}

// The address exactly as sent, when the one address rule accepts it.
std::optional<std::string> acceptedAddress(const Json& map, const char* key) {
  auto found = map.find(key);
  if (found == map.end() || !diroJobsApplicationUri(*found)) return std::nullopt;
  return found->get<std::string>();
}

// The result is a reference into map, so the map has to outlive it.
const Json& listOf(const Json& map, const char* key, std::size_t limit) {
  auto found = map.find(key);
  if (found == map.end() || !found->is_array() || found->size() > limit) unreadable();
  return *found;
}

}  // namespace

DiroCompanyResearch DiroCompanyResearch::fromMap(const Json& map) {
  if (!map.is_object()) unreadable();
  // Converting -1 to size_t gives its largest value, so no list is too long. The number of
  // limitations is open, while each one is held to 1,200 units below.
  constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
  const Json& sections = listOf(map, "sections", 12);
  const Json& contacts = listOf(map, "contacts", 40);
  const Json& limitations = listOf(map, "limitations", kNoLimit);

  DiroCompanyResearch report;
  for (const Json& section : sections) {
    // end() stands in for a section that is not an object. The test below looks at is_object
    // first, so that iterator is not dereferenced.
    auto sources = section.is_object() ? section.find("sources") : section.end();
    if (!section.is_object() || sources == section.end() || !sources->is_array()) {
      throw FormatError("Unreadable report sources.");
    }
    Section read;
    for (const Json& source : *sources) {
      std::optional<std::string> url = source.is_object() ? acceptedAddress(source, "url") : std::nullopt;
      // One source with a refused address fails the whole report; it is not just dropped from the
      // list.
      if (!url) throw FormatError("Invalid report source.");
      read.sources.push_back({requiredText(source, "title", 300), *url});
    }
    read.heading = requiredText(section, "heading", 180);
    read.body = requiredText(section, "body", 12000);
    report.sections.push_back(std::move(read));
  }
  for (const Json& contact : contacts) {
    std::optional<std::string> url = contact.is_object() ? acceptedAddress(contact, "sourceUrl") : std::nullopt;
    if (!url) throw FormatError("Invalid contact source.");
    report.contacts.push_back({requiredText(contact, "name", 200), requiredText(contact, "role", 200),
                               requiredText(contact, "phone", 100), requiredText(contact, "email", 254), *url});
  }
  report.companyName = requiredText(map, "companyName", 400);
  // A date that does not parse is reported with the same message as the other unreadable members.
  try {
    report.researchedAt = platform::parseIsoDateTime(requiredText(map, "researchedAt", 100));
  } catch (const FormatError&) {
    unreadable();
  }
  for (const Json& limitation : limitations) {
    if (!limitation.is_string()) unreadable();
    auto length = detail::utf16Length(limitation.get_ref<const std::string&>());
    if (!length || *length > 1200) unreadable();
    report.limitations.push_back(limitation.get<std::string>());
  }
  return report;
}

OrderedJson DiroCompanyResearch::toMap() const {
  OrderedJson sectionList = OrderedJson::array();
  for (const Section& section : sections) {
    OrderedJson sourceList = OrderedJson::array();
    // Each inner pair begins with a string, so the JSON library builds an object from the list and
    // not an array of arrays.
    for (const Source& source : section.sources) sourceList.push_back({{"title", source.title}, {"url", source.url}});
    sectionList.push_back({{"heading", section.heading}, {"body", section.body}, {"sources", std::move(sourceList)}});
  }
  OrderedJson contactList = OrderedJson::array();
  for (const Contact& c : contacts) {
    contactList.push_back(
        {{"name", c.name}, {"role", c.role}, {"phone", c.phone}, {"email", c.email}, {"sourceUrl", c.sourceUrl}});
  }
  return OrderedJson{{"companyName", companyName},
                     {"researchedAt", platform::formatIsoUtc(researchedAt)},
                     {"sections", std::move(sectionList)},
                     {"contacts", std::move(contactList)},
                     {"limitations", limitations}};
}

}  // namespace diro::jobs
