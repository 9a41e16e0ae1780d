#pragma once

// VeriVude: the packaged meditation recordings. A recording plays from the user's Music folder
// when a file of its name is there (Music first, then Music/VeriVude), and otherwise, for a
// signed-in user, from the cloud storage when the backend lists it as free and available.
//
// DiroVeriVudeLibrary serves one signed-in user: before and after every backend or network
// wait it checks that it is still open and that the same user is signed in ("The listening
// account changed." otherwise), and it closes itself when the user changes. Audio comes only
// over HTTPS from the storage host, without following redirects.
//
//   auto library = DiroVeriVudeLibrary::create(auth);
//   std::vector<DiroVeriVudeTrack> tracks = co_await library->load();
//   std::shared_ptr<cloud::DiroByteStream> audio = co_await library->open(tracks[0]);

#include <diro/accounts/diro_auth_controller.h>
#include <diro/cloud/byte_stream.h>
#include <diro/platform/http.h>
#include <diro/platform/task.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::cloud {
class DiroOrbCloud;
}

namespace diro::wellbeing {

struct DiroVeriVudeTrack {
  std::string id;
  std::string title;
  // Looked up in the Music folder.
  std::string fileName;
  std::string description;
  std::optional<std::string> waveType;
  std::optional<std::string> programAssociation;
  bool waveVerified = false;
  // The backend lists it as free and available for this user.
  bool sharedAvailable = false;
  // The absolute path of the matching local file.
  std::optional<std::string> localPath;

  bool playable() const { return localPath.has_value() || sharedAvailable; }
  bool operator==(const DiroVeriVudeTrack&) const = default;
};

inline constexpr const char* kDiroVeriVudeCatalogAsset = "assets/media/verivude_catalog.json";

// The settings of the build; tests change them.
struct DiroVeriVudeSettings {
  // The credited creator (the backend's "creator" of a shared recording must be this name).
  std::string creatorName = defaultCreatorName();
  // Where the project's storage lives (its host is the only one audio comes from) and its
  // bucket.
  accounts::FirebaseProjectConfig config = accounts::FirebaseProjectConfig::build();
  // The home whose Music folder is read when HOME is unset.
  std::filesystem::path fallbackHome = "/home/orvonix";
  // Nothing: a plain client of the library's own.
  accounts::HttpClientFactory makeHttpClient;

  static std::string defaultCreatorName();
};

// The catalogue from its JSON text; FormatError when it is not {"tracks": [...]} of the right
// members. Every track comes without shared availability or local file.
std::vector<DiroVeriVudeTrack> parseDiroVeriVudeCatalog(std::string_view json);
// The packaged catalogue (kDiroVeriVudeCatalogAsset).
platform::Task<std::vector<DiroVeriVudeTrack>> loadDiroVeriVudeCatalog();
// The same tracks in the same order, with localPath set where <music>/<fileName> or else
// <music>/VeriVude/<fileName> exists.
platform::Task<std::vector<DiroVeriVudeTrack>> resolveDiroVeriVudeLocalTracks(std::vector<DiroVeriVudeTrack> tracks,
                                                                             std::filesystem::path musicDirectory);

class DiroVeriVudeLibrary : public std::enable_shared_from_this<DiroVeriVudeLibrary> {
 public:
  // Bound to the user signed in now (the empty id when nobody is).
  static std::shared_ptr<DiroVeriVudeLibrary> create(std::shared_ptr<accounts::DiroAuthController> auth,
                                                     DiroVeriVudeSettings settings = {});
  ~DiroVeriVudeLibrary();
  DiroVeriVudeLibrary(const DiroVeriVudeLibrary&) = delete;
  DiroVeriVudeLibrary& operator=(const DiroVeriVudeLibrary&) = delete;

  const std::string& uid() const { return uid_; }
  bool closed() const { return closed_; }

  // The catalogue with local files and, for a signed-in user, the shared recordings.
  platform::Task<std::vector<DiroVeriVudeTrack>> load();
  // The recording's bytes: the local file, else the shared recording ("Recording
  // unavailable." for a reply other than 200).
  platform::Task<std::shared_ptr<cloud::DiroByteStream>> open(DiroVeriVudeTrack track);
  // The validated HTTPS address of a shared recording: FormatError "Recording unavailable."
  // for a reply of another track or a price, "Invalid recording source." for an address that
  // is not HTTPS on the storage host or carries user information.
  platform::Task<std::string> sharedAudioUri(DiroVeriVudeTrack track);
  // Stops listening to the account, ends transfers under way; idempotent.
  void close();

  struct Private {
    explicit Private() = default;
  };
  DiroVeriVudeLibrary(Private, std::shared_ptr<accounts::DiroAuthController> auth, DiroVeriVudeSettings settings);

 private:
  void checkAccount() const;
  std::filesystem::path musicDirectory() const;

  std::shared_ptr<accounts::DiroAuthController> auth_;
  DiroVeriVudeSettings settings_;
  std::string uid_;
  std::string storageHost_;
  std::shared_ptr<platform::HttpClient> client_;
  // Bound to the user; no operation of it is called (no recording has a cloud copy yet).
  std::shared_ptr<cloud::DiroOrbCloud> cloud_;
  platform::Subscription accountSubscription_;
  bool closed_ = false;
};

}  // namespace diro::wellbeing
