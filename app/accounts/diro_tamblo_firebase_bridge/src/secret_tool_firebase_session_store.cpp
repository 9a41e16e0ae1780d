#include <diro/accounts/secret_tool_firebase_session_store.h>

#include <diro/platform/errors.h>

namespace diro::accounts {

std::string SecretToolFirebaseSessionStore::encode(const FirebaseSession& session) {
  platform::OrderedJson record;
  record["uid"] = session.identity.uid;
  record["email"] = session.identity.email;
  record["emailVerified"] = session.identity.emailVerified;
  record["displayName"] = session.identity.displayName
                              ? platform::OrderedJson(*session.identity.displayName)
                              : platform::OrderedJson(nullptr);
  record["providerIds"] = session.identity.providerIds;
  record["idToken"] = session.idToken;
  record["refreshToken"] = session.refreshToken;
  record["expiresAt"] = formatUtcTime(session.expiresAt);
  return record.dump();
}

std::string SecretToolFirebaseSessionStore::requiredString(const platform::Json& record,
                                                           std::string_view key) {
  auto found = record.find(key);
  if (found == record.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    throw FormatError("Stored Firebase session is missing " + std::string(key) + ".");
  }
  return found->get<std::string>();
}

FirebaseSession SecretToolFirebaseSessionStore::decode(const platform::Json& record) {
  if (!record.is_object()) throw FormatError("Stored Firebase session is not a record.");
  FirebaseSession session;
  session.identity.uid = requiredString(record, "uid");
  session.identity.email = requiredString(record, "email");
  auto verified = record.find("emailVerified");
  session.identity.emailVerified =
      verified != record.end() && verified->is_boolean() && verified->get<bool>();
  auto name = record.find("displayName");
  if (name != record.end() && !name->is_null()) {
    if (!name->is_string()) throw FormatError("Stored Firebase session has an invalid displayName.");
    session.identity.displayName = name->get<std::string>();
  }
  auto providers = record.find("providerIds");
  if (providers != record.end() && providers->is_array()) {
    for (const platform::Json& provider : *providers) {
      if (provider.is_string()) session.identity.providerIds.push_back(provider.get<std::string>());
    }
  }
  session.idToken = requiredString(record, "idToken");
  session.refreshToken = requiredString(record, "refreshToken");
  session.expiresAt = parseUtcTime(requiredString(record, "expiresAt"));
  return session;
}

}  // namespace diro::accounts
