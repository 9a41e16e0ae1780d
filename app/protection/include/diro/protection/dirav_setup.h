#pragma once

// Setting up Dirav protection, free of the toolkit: the flow that reads an item's status,
// repairs a half-finished shared or cloud lock and verifies a protected item first
// (diroPrepareDiravSetup), and the form the setup dialog edits and saves (DiroDiravSetup):
// its four input checks, the re-verification after 45 s, "configure", and for a new local file
// the encryption in place and "finishLocal".

#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/protection/dirav_client.h>
#include <diro/protection/dirav_local_file.h>
#include <diro/protection/dirav_opening.h>
#include <diro/protection/dirav_room.h>
#include <diro/protection/dirav_target.h>
#include <diro/maps/location_records.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::protection {

using DiroStorageCheck = std::function<platform::Task<void>()>;

// What the setup dialog is opened with.
struct DiroDiravSetupInputs {
  std::shared_ptr<DiroDiravClient> client;
  DiroDiravTarget target;
  std::string name;
  platform::Json status;
  std::optional<std::string> grant;
  std::optional<std::filesystem::path> file;
  DiroStorageCheck storageCheck;
  std::optional<DiroDiravRoom> verifiedRoom;
};

// Calls a backend function as a user (the place search goes outside "diroDirav").
using DiroBackendCall =
    std::function<platform::Task<platform::Json>(std::string uid, std::string function, platform::Json data)>;

// The places "searchDiroPlaces" finds within 25 km of `fix` for the trimmed `query` (at most
// ten), as the client's user; every entry of the reply's "places" that is a map. The account
// is checked before and after; FormatError for a reply without a "places" list.
platform::Task<std::vector<platform::Json>> diroSearchDiravPlaces(DiroBackendCall call,
                                                                  std::shared_ptr<DiroDiravClient> client,
                                                                  maps::DiroLocationFix fix, std::string query);

struct DiroDiravFlowDependencies {
  platform::Clock* clock = nullptr;                     // the new target's time; none: system
  std::function<std::uint32_t()> random;                // the new target's number; none: secure
};

// The target of a local file: from its envelope when it has one (FormatError for another
// account's file), else a new "local" target "f<micros>_<random>".
platform::Task<DiroDiravTarget> diroDiravLocalTarget(std::shared_ptr<DiroDiravClient> client,
                                                     std::filesystem::path file,
                                                     DiroDiravFlowDependencies dependencies = {});

// The inputs of the setup dialog, or nothing when the page went away or the verification of a
// protected item was closed. Failures: no target, the service's, a grant that is not text.
platform::Task<std::optional<DiroDiravSetupInputs>> diroPrepareDiravSetup(
    DiroDiravUnlocking unlocking, std::optional<std::filesystem::path> file, std::optional<DiroDiravTarget> target,
    std::string name, DiroStorageCheck storageCheck, DiroDiravFlowDependencies dependencies = {});

class DiroDiravSetup : public std::enable_shared_from_this<DiroDiravSetup> {
 public:
  static constexpr std::chrono::seconds kGrantWindow{45};
  static constexpr const char* kSaveFailed =
      "Protection could not be completed. Existing contents and protection are preserved; reopen Dirav to retry.";
  static constexpr const char* kGpsFailed = "GPS or place search is unavailable. Try again.";

  struct Dependencies {
    platform::Clock* clock = nullptr;
    // A verification with a fresh status (the dialog's).
    DiroDiravVerifier verify;
    // False once the dialog has gone.
    std::function<bool()> shown;
    // Calls a backend function as the client's user (the place search).
    DiroBackendCall call;
    DiroEncryptLocalDependencies encryption;
  };

  static std::shared_ptr<DiroDiravSetup> create(DiroDiravSetupInputs inputs, Dependencies dependencies);

  const DiroDiravSetupInputs& inputs() const { return inputs_; }

  // The chosen layers, in the order they were added.
  const std::vector<int>& layers() const { return layers_; }
  bool hasLayer(int layer) const;
  void setLayer(int layer, bool chosen);

  std::string password;
  std::string confirmation;
  std::array<std::string, 3> questions{"What was the name of your first pet?", "What was your first school?",
                                       "Who was your favorite teacher?"};
  std::array<std::string, 3> answers;
  std::string searchText;
  std::string placeName;
  std::string radiusText = "125";
  std::optional<platform::Json> selectedPlace;
  std::vector<platform::Json> results;
  DiroDiravRoom room;
  bool roomConfirmed = false;

  // Told when a step has set busy, before it waits.
  std::function<void()> onBusy;

  bool busy() const { return busy_; }
  const std::optional<std::string>& message() const { return message_; }

  // The message of the first input check that fails, or nothing.
  std::optional<std::string> inputProblem() const;
  // The extra members of "configure".
  platform::Json configureMembers(std::optional<std::uint64_t> bytes) const;

  // True when protection was saved (the dialog then closes). A cancelled `stop` (the dialog's
  // token) ends the request in flight and every step after it: the save answers false, leaves
  // the message as it was and a local file as it was.
  platform::Task<bool> save(platform::CancellationToken stop = {});
  // "Search near my GPS location" (search) and "Use current GPS place"; `gps` is the consent
  // and one fix, nothing when declined.
  platform::Task<void> here(bool search, std::function<platform::Task<std::optional<maps::DiroLocationFix>>()> gps);
  void chooseResult(std::size_t index);

 private:
  DiroDiravSetup(DiroDiravSetupInputs inputs, Dependencies dependencies);
  platform::Clock& clock() const;
  platform::Task<bool> saveSteps(platform::CancellationToken stop);
  platform::Task<void> guard(platform::CancellationToken stop);

  DiroDiravSetupInputs inputs_;
  Dependencies dependencies_;
  std::chrono::system_clock::time_point openedAt_;
  std::optional<std::string> grant_;
  std::vector<int> layers_;
  bool busy_ = false;
  std::optional<std::string> message_;
};

}  // namespace diro::protection
