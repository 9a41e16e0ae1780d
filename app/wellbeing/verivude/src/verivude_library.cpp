/*
 * Joins the packaged catalogue with files in the Music folder and with the recordings the backend
 * shares, and opens one of them as a byte stream. load() marks each track with a local path or
 * shared availability; open() prefers the local path and otherwise asks sharedAudioUri() for an
 * address, which it fetches with the library's own HTTP client. The user id is fixed at
 * construction, and the account is checked again after backend and network waits, so that a reply
 * for one user is not given to another.
 */
#include <diro/wellbeing/verivude_library.h>

#include "verivude_file_stream.h"

#include <diro/cloud/orb_cloud.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <glib.h>

#include <cstdlib>
#include <set>

#ifndef DIRO_VERIVUDE_CREATOR
// A build may define another name. Listed recordings count as shared only when their creator
// equals it exactly.
#define DIRO_VERIVUDE_CREATOR "VeriVude Studio"
#endif

namespace diro::wellbeing {
namespace {

constexpr const char* kAccountChanged = "The listening account changed.";

// A null value means "not given"; a value of another type than text is an error.
std::optional<std::string> optionalText(const platform::Json& object, const char* key) {
  const platform::Json& value = platform::requireMember(object, key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) throw FormatError(std::string("The VeriVude catalogue's \"") + key + "\" is not a text.");
  return value.get<std::string>();
}

// The text form of a JSON value: a text as it is, anything else as JSON writes it.
std::string textOf(const platform::Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// A missing price is not zero, so a recording without one does not count as free. The number 0 or
// 0.0 passes, the text "0" does not.
bool isZero(const platform::Json* value) { return value && value->is_number() && value->get<double>() == 0.0; }

// The pointer leads into the object and is valid only as long as that object lives unchanged.
const platform::Json* member(const platform::Json& object, const char* key) {
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// The host of an origin or address; empty when it does not parse.
std::string hostOf(const std::string& address, bool* acceptable = nullptr) {
  GError* error = nullptr;
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, &error);
  if (!uri) {
    g_clear_error(&error);
    if (acceptable) *acceptable = false;
    return {};
  }
  const char* host = g_uri_get_host(uri);
  // The host belongs to the parsed address, so it is copied before the address is released.
  std::string result = host ? host : "";
  if (acceptable) {
    // GLib gives the scheme in lower case, so a plain comparison is enough. An address with a user
    // name before its host is refused, as is one without a host.
    const char* scheme = g_uri_get_scheme(uri);
    *acceptable = scheme && std::string(scheme) == "https" && !g_uri_get_userinfo(uri) && !result.empty();
  }
  g_uri_unref(uri);
  return result;
}

// The arguments are taken by value because the coroutine outlives the call that made it. Only a
// weak reference to the controller comes in; the locked one keeps it alive until the token
// arrives.
platform::Task<std::string> tokenFor(std::weak_ptr<accounts::DiroAuthController> weakAuth, std::string uid) {
  auto auth = weakAuth.lock();
  if (!auth) throw StateError(kAccountChanged);
  platform::Task<std::string> token = auth->requireIdTokenForUid(std::move(uid));
  co_return co_await std::move(token);
}

}  // namespace

// Defined here and not in the header, so the build's own creator name has to be set for this
// source file.
std::string DiroVeriVudeSettings::defaultCreatorName() { return DIRO_VERIVUDE_CREATOR; }

// One malformed track fails the whole catalogue. Only waveVerified is lenient: when it is absent
// or not a boolean, it counts as false.
std::vector<DiroVeriVudeTrack> parseDiroVeriVudeCatalog(std::string_view json) {
  const platform::Json catalogue = platform::parseJsonObject(json, "The VeriVude catalogue");
  std::vector<DiroVeriVudeTrack> tracks;
  for (const platform::Json& item : platform::requireArray(catalogue, "tracks")) {
    platform::requireObject(item, "A VeriVude track");
    DiroVeriVudeTrack track;
    track.id = platform::requireString(item, "id");
    track.title = platform::requireString(item, "title");
    track.fileName = platform::requireString(item, "fileName");
    track.description = platform::requireString(item, "description");
    track.waveType = optionalText(item, "waveType");
    track.programAssociation = optionalText(item, "programAssociation");
    const platform::Json* verified = member(item, "waveVerified");
    track.waveVerified = verified && verified->is_boolean() && verified->get<bool>();
    tracks.push_back(std::move(track));
  }
  return tracks;
}

platform::Task<std::vector<DiroVeriVudeTrack>> loadDiroVeriVudeCatalog() {
  std::string text = co_await platform::AssetBundle::read(kDiroVeriVudeCatalogAsset);
  co_return parseDiroVeriVudeCatalog(text);
}

platform::Task<std::vector<DiroVeriVudeTrack>> resolveDiroVeriVudeLocalTracks(std::vector<DiroVeriVudeTrack> tracks,
                                                                             std::filesystem::path musicDirectory) {
  for (DiroVeriVudeTrack& track : tracks) {
    // The first match wins: a file directly in Music hides one of the same name in Music/VeriVude.
    for (const std::filesystem::path& candidate :
         {musicDirectory / track.fileName, musicDirectory / "VeriVude" / track.fileName}) {
      std::error_code error;
      // The form with an error code does not throw, so a folder that cannot be examined counts as
      // having no file.
      if (std::filesystem::exists(candidate, error) && !error) {
        track.localPath = candidate.string();
        break;
      }
    }
  }
  co_return tracks;
}

std::shared_ptr<DiroVeriVudeLibrary> DiroVeriVudeLibrary::create(std::shared_ptr<accounts::DiroAuthController> auth,
                                                                 DiroVeriVudeSettings settings) {
  // The subscription is made after construction because a weak pointer to the library exists only
  // once a shared pointer owns it. The listener holds that weak pointer, so the account controller
  // does not keep the library alive.
  auto library = std::make_shared<DiroVeriVudeLibrary>(Private(), std::move(auth), std::move(settings));
  std::weak_ptr<DiroVeriVudeLibrary> weak = library;
  library->accountSubscription_ = library->auth_->listen([weak] {
    auto self = weak.lock();
    // Signing out gives the empty id, which differs from a signed-in user's and closes the library
    // too.
    if (self && self->auth_->uid().value_or("") != self->uid_) self->close();
  });
  return library;
}

DiroVeriVudeLibrary::DiroVeriVudeLibrary(Private, std::shared_ptr<accounts::DiroAuthController> auth,
                                         DiroVeriVudeSettings settings)
    : auth_(std::move(auth)),
      settings_(std::move(settings)),
      uid_(auth_->uid().value_or("")),
      storageHost_(hostOf(settings_.config.storageOrigin)),
      client_(accounts::makeHttpClient(settings_.makeHttpClient)) {
  std::weak_ptr<accounts::DiroAuthController> weakAuth = auth_;
  const std::string uid = uid_;
  cloud::DiroOrbCloudSetup setup;
  setup.uid = uid_;
  // Holds a weak controller and a copy of the id, so a token request does not need the library
  // itself.
  setup.idToken = [weakAuth, uid] { return tokenFor(weakAuth, uid); };
  setup.client = client_;
  // Uses the bare this, so cloud_ must not be handed on to anything that outlives the library.
  setup.isCurrentAccount = [this] { return !closed_ && auth_->uid().value_or("") == uid_; };
  cloud::DiroOrbDependencies dependencies;
  dependencies.config = settings_.config;
  cloud_ = cloud::DiroOrbCloud::create(std::move(setup), std::move(dependencies));
}

DiroVeriVudeLibrary::~DiroVeriVudeLibrary() { close(); }

void DiroVeriVudeLibrary::close() {
  if (closed_) return;
  // Set before the cancelling and aborting, so that code they set off already finds the library
  // closed and a nested close() returns at once.
  closed_ = true;
  accountSubscription_.cancel();
  client_->abortAll();
}

void DiroVeriVudeLibrary::checkAccount() const {
  // Both tests are needed. After a change from user A to B and back to A the ids match again, but
  // the library was closed in between and stays so; the comparison of ids catches a change whose
  // notice has not yet arrived.
  if (closed_ || auth_->uid().value_or("") != uid_) throw StateError(kAccountChanged);
}

std::filesystem::path DiroVeriVudeLibrary::musicDirectory() const {
  const char* home = std::getenv("HOME");
  return (home ? std::filesystem::path(home) : settings_.fallbackHome) / "Music";
}

platform::Task<std::vector<DiroVeriVudeTrack>> DiroVeriVudeLibrary::load() {
  // Keeps the library alive while the coroutine waits, even if the caller lets go of it.
  auto self = shared_from_this();
  std::vector<DiroVeriVudeTrack> catalogue = co_await loadDiroVeriVudeCatalog();
  platform::Task<std::vector<DiroVeriVudeTrack>> resolve =
      resolveDiroVeriVudeLocalTracks(std::move(catalogue), musicDirectory());
  std::vector<DiroVeriVudeTrack> tracks = co_await std::move(resolve);
  checkAccount();
  // With nobody signed in the backend is not asked, and tracks are playable from local files only.
  if (uid_.empty()) co_return tracks;

  std::set<std::string> shared;
  try {
    platform::Task<platform::Json> call = auth_->callAuthenticatedForUid(uid_, "listDiroVeriVude", platform::Json::object());
    const platform::Json reply = co_await std::move(call);
    const platform::Json* listed = reply.is_object() ? member(reply, "tracks") : nullptr;
    if (listed && listed->is_array()) {
      for (const platform::Json& item : *listed) {
        // An entry of the wrong shape is passed over and does not spoil the rest of the list.
        if (!item.is_object()) continue;
        const platform::Json* available = member(item, "available");
        const platform::Json* creator = member(item, "creator");
        const platform::Json* id = member(item, "id");
        if (available && *available == true && isZero(member(item, "price")) && creator && creator->is_string() &&
            creator->get<std::string>() == settings_.creatorName && id) {
          // The id is stored in its text form, so a listed number 7 matches the catalogue's "7".
          shared.insert(textOf(*id));
        }
      }
    }
  } catch (const std::exception& error) {
    // A listing that cannot be had leaves every recording unshared; only an account change
    // (checked below) fails the load.
    g_message("[DIRO VeriVude] listing failed: %s", error.what());
  }
  // Stands outside the try block, whose handler would otherwise swallow the error of a changed
  // account.
  checkAccount();
  for (DiroVeriVudeTrack& track : tracks) track.sharedAvailable = shared.count(track.id) > 0;
  co_return tracks;
}

platform::Task<std::string> DiroVeriVudeLibrary::sharedAudioUri(DiroVeriVudeTrack track) {
  auto self = shared_from_this();
  checkAccount();
  platform::Json data = platform::Json::object();
  data["trackId"] = track.id;
  platform::Task<platform::Json> call = auth_->callAuthenticatedForUid(uid_, "getDiroVeriVudeAudio", std::move(data));
  const platform::Json reply = co_await std::move(call);
  checkAccount();
  const platform::Json* trackId = reply.is_object() ? member(reply, "trackId") : nullptr;
  // The order matters: trackId is null when the reply is no object, so the price is looked up only
  // in an object. The id must come back as the same JSON text that was sent.
  if (!trackId || *trackId != platform::Json(track.id) || !isZero(member(reply, "price"))) {
    throw FormatError("Recording unavailable.");
  }
  const platform::Json* audio = member(reply, "audioUrl");
  // A reply without an address yields an empty text, which does not parse and is refused below as
  // an invalid source.
  const std::string address = audio ? textOf(*audio) : std::string();
  bool acceptable = false;
  const std::string host = hostOf(address, &acceptable);
  // Host names are compared without regard to case. If the configured storage origin has no
  // readable host, every address is refused.
  if (!acceptable || storageHost_.empty() || g_ascii_strcasecmp(host.c_str(), storageHost_.c_str()) != 0) {
    throw FormatError("Invalid recording source.");
  }
  co_return address;
}

platform::Task<std::shared_ptr<cloud::DiroByteStream>> DiroVeriVudeLibrary::open(DiroVeriVudeTrack track) {
  auto self = shared_from_this();
  checkAccount();
  // A local file needs no backend call, but the account was checked first, so a closed library
  // does not open it either.
  if (track.localPath) co_return diroVeriVudeFileStream(*track.localPath);

  platform::Task<std::string> validated = sharedAudioUri(track);
  std::string address = co_await std::move(validated);
  platform::CancellationSource cancel;
  platform::HttpRequest request = platform::HttpRequest::get(std::move(address));
  // Only this address was checked against the storage host; a redirect could lead to another one.
  request.followRedirects = false;
  request.cancel = cancel.token();
  platform::Task<platform::HttpBodyStream> opening = client_->open(std::move(request));
  platform::HttpBodyStream body = co_await std::move(opening);
  // The account may have changed while the connection was being opened; the error then drops the
  // body unread.
  checkAccount();
  if (body.status() != 200) {
    // Dropping the body abandons the rest of it and releases the connection.
    cancel.cancel();
    throw StateError("Recording unavailable.");
  }
  // The stream takes over the cancellation source along with the body, since the request was
  // opened with its token.
  co_return cloud::diroHttpByteStream(std::move(body), std::move(cancel));
}

}  // namespace diro::wellbeing
