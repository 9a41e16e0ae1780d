/*
 * Checks replies from the remote service and picks typed values out of Firestore documents,
 * turning each unexpected shape into an exception with a fixed message. A reply normally passes
 * from zuvoReplyObject to zuvoDocumentFields and then to zuvoTextField.
 */
#include "zuvo_service_state.h"

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

namespace diro::university::detail {

using platform::Json;

Json zuvoReplyObject(const platform::HttpResponse& reply) {
  const std::string status = std::to_string(reply.status);
  Json value = platform::parseJsonOrDiscarded(reply.body);
  // The body is tested before the status, so an HTML error page sent with 502 is reported as
  // invalid JSON (502), not as a failed request.
  if (value.is_discarded()) throw FormatError("ZUVO service returned invalid JSON (" + status + ").");
  if (!reply.ok()) throw StateError("ZUVO service request failed (" + status + ").");
  if (!value.is_object()) throw FormatError("ZUVO service response must be an object.");
  return value;
}

Json zuvoDocumentFields(const Json& document) {
  auto fields = document.find("fields");
  if (fields == document.end() || !fields->is_object()) throw FormatError("ZUVO Firestore document has no fields.");
  return *fields;
}

std::string zuvoTextField(const Json& fields, const std::string& name) {
  auto field = fields.find(name);
  if (field != fields.end() && field->is_object()) {
    auto text = field->find("stringValue");
    // An empty string is a valid value here; only a missing field or another type reaches the
    // throw.
    if (text != field->end() && text->is_string()) return text->get<std::string>();
  }
  throw FormatError("ZUVO Firestore field " + name + " is invalid.");
}

std::string zuvoDocumentPath(const std::string& collection, const std::string& id) {
  // Ids come from catalogue data: one that would name the collection itself or climb out of
  // it never becomes a path.
  if (id.empty() || id == "." || id == "..") throw FormatError(FirebaseZuvoUniversityService::kInvalidPath);
  return collection + "/" + platform::diroUriStrictComponent(id);
}

}  // namespace diro::university::detail
