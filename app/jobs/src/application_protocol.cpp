/*
 * Turns the untyped JSON replies about an application form into checked values, with one reader
 * for a scanned form and one for the result of filling it. Both first require an object with the
 * expected protocol mark, then test the members they use and throw FormatError at the first
 * failure. The scan reader walks from form to field to option through small predicates, which
 * answer false and leave the throwing to it.
 */
#include <diro/jobs/application_protocol.h>

#include <diro/jobs/jobs_service.h>
#include <diro/platform/errors.h>

#include "jobs_text.h"

#include <regex>
#include <set>

namespace diro::jobs {
namespace {

using platform::Json;

constexpr std::size_t kFieldLimit = 100;
constexpr std::size_t kOptionLimit = 400;
constexpr std::size_t kTextLimit = 1000;

[[noreturn]] void unreadableForm() { throw FormatError("Unreadable application form."); }

bool fromService(const Json& reply) {
  // The object test comes first because value() throws its own error on any other JSON kind. A
  // missing mark becomes null and so does not match.
  return reply.is_object() && reply.value("protocol", Json()) == Json(kDiroApplicationProtocol);
}

bool boolean(const Json& map, const char* key) {
  auto found = map.find(key);
  return found != map.end() && found->is_boolean();
}

// Text of at most 1,000 UTF-16 units.
bool shortText(const Json& map, const char* key) {
  auto found = map.find(key);
  if (found == map.end() || !found->is_string()) return false;
  auto length = detail::utf16Length(found->get_ref<const std::string&>());
  return length && *length <= kTextLimit;
}

bool readableOption(const Json& option) {
  if (!option.is_object()) return false;
  auto value = option.find("value");
  auto label = option.find("label");
  if (value == option.end() || !value->is_string() || label == option.end() || !label->is_string()) return false;
  auto disabled = option.find("disabled");
  return disabled == option.end() || disabled->is_boolean();
}

bool readableField(const Json& field) {
  // An f and one to three digits: f0 and f999 pass, f1000 and F1 do not.
  static const std::regex id("^f\\d{1,3}$");
  if (!field.is_object()) return false;
  for (const char* key : {"id", "label", "name", "type"}) {
    if (!shortText(field, key)) return false;
  }
  if (!std::regex_match(field["id"].get_ref<const std::string&>(), id)) return false;
  if (!boolean(field, "filled") || !boolean(field, "required")) return false;
  auto context = field.find("context");
  if (context != field.end() && !context->is_string()) return false;
  auto options = field.find("options");
  // The list must be there even when it is empty; 400 options pass and 401 are refused.
  if (options == field.end() || !options->is_array() || options->size() > kOptionLimit) return false;
  for (const Json& option : *options) {
    if (!readableOption(option)) return false;
  }
  return true;
}

}  // namespace

DiroApplicationScan diroReadApplicationScan(const Json& reply) {
  static const std::regex revision("^[a-f0-9]{64}$");
  if (!fromService(reply)) unreadableForm();
  const Json& url = reply.value("url", Json());
  if (!url.is_string() || !diroJobsApplicationUri(url)) unreadableForm();
  const Json& mark = reply.value("revision", Json());
  if (!mark.is_string() || !std::regex_match(mark.get_ref<const std::string&>(), revision)) unreadableForm();
  const Json& fields = reply.value("fields", Json());
  if (!fields.is_array() || fields.size() > kFieldLimit) unreadableForm();
  std::set<std::string> ids;
  for (const Json& field : fields) {
    // readableField runs first, so the id is known to be text when it is inserted. insert reports
    // false for an id already seen: a second f3 refuses the whole form.
    if (!readableField(field) || !ids.insert(field["id"].get<std::string>()).second) unreadableForm();
  }
  return {url.get<std::string>(), mark.get<std::string>(), fields};
}

DiroApplicationFillOutcome diroReadApplicationFill(const Json& reply) {
  if (!fromService(reply)) throw FormatError("Unreadable application reply.");
  const Json& filled = reply.value("filled", Json());
  const Json& skipped = reply.value("skipped", Json());
  const Json& changed = reply.value("changed", Json());
  if (!filled.is_array() || !skipped.is_array() || !changed.is_boolean()) throw FormatError("Unreadable application reply.");
  // Only the lengths are kept, and the entries themselves are not looked at: two filled and one
  // skipped give 2 and 1.
  return {filled.size(), skipped.size(), changed.get<bool>()};
}

}  // namespace diro::jobs
