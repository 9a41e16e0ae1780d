/*
 * Drives a mission from choice through place search and arrival to reward, calling out through
 * adapter slots and reporting state changes through onChanged. Two lifetimes divide the work:
 * generation_ covers searches, arrival checks and claims, while page_ covers loading and saving
 * the ZIP. A coroutine takes a ticket before it waits and drops its result if the ticket no longer
 * holds, which is how an answer for an abandoned choice stays out of the new state. busy_ keeps
 * searches and checks from overlapping, and a timer repeats the arrival check while a mission is
 * active.
 */
#include <diro/boost/missionary_session.h>

#include <diro/platform/text_helpers.h>

#include <chrono>
#include <exception>

namespace diro::boost {
namespace {

std::string trimmed(const std::string& text) { return std::string(platform::diroTrimSpaceAndMark(text)); }

}  // namespace

// clock_ is initialised from options_, not from the moved-from parameter, so options_ must be
// declared first in the class.
DiroMissionarySession::DiroMissionarySession(DiroMissionarySessionOptions options)
    : options_(std::move(options)), clock_(options_.clock ? *options_.clock : platform::systemClock()) {}

DiroMissionarySession::~DiroMissionarySession() {
  // The poll callback captures this, so it is stopped before the members go away; ending both
  // lifetimes then covers coroutines still waiting.
  poll_.cancel();
  generation_.end();
  page_.end();
}

void DiroMissionarySession::changed() {
  if (options_.onChanged) options_.onChanged();
}

// Work under the old generation returns without clearing busy_, so selectMission, choosePlace and
// back clear it themselves after moving on.
void DiroMissionarySession::nextGeneration() { generation_.nextGeneration(); }

void DiroMissionarySession::start() {
  if (options_.adapters.loadMissionZip) page_.spawn(loadZip(), "Loading the mission ZIP code");
}

platform::Task<void> DiroMissionarySession::loadZip() {
  // The page's ticket, not the generation's, so choosing a mission meanwhile does not discard the
  // loaded ZIP.
  const platform::LifetimeTicket ticket = page_.ticket();
  const auto load = options_.adapters.loadMissionZip;
  std::string zip;
  try {
    platform::Task<std::string> loading = load();
    zip = co_await std::move(loading);
  } catch (...) {
    // The slot answers "" for a ZIP it cannot read; one that breaks its word leaves the field empty.
    co_return;
  }
  if (!ticket.holds()) co_return;
  zip_.setText(std::move(zip));
  changed();
}

void DiroMissionarySession::selectMission(const DiroNativeMissionTemplate& mission) {
  poll_.cancel();
  nextGeneration();
  busy_ = false;
  visitRecorded_ = false;
  completed_ = false;
  mission_ = mission;
  place_.reset();
  places_.clear();
  status_.reset();
  screen_ = DiroMissionaryScreen::places;
  changed();
  // With a search origin the search needs no further input; otherwise findPlaces has to be called
  // separately.
  if (options_.adapters.readSearchOrigin) findPlaces();
}

void DiroMissionarySession::findPlaces() {
  if (busy_ || !mission_) return;
  generation_.spawn(search(), "Finding mission places");
}

platform::Task<void> DiroMissionarySession::search() {
  const platform::LifetimeTicket ticket = generation_.ticket();
  const DiroNativeBoostMissionInputAdapters& adapters = options_.adapters;
  const bool fromOrigin = static_cast<bool>(adapters.readSearchOrigin);
  // The search origin wins over GPS when both slots are set. Slots and place type are copied here
  // because mission_ can be reset while the coroutine waits.
  const auto source = fromOrigin ? adapters.readSearchOrigin : adapters.readGpsFix;
  const auto find = adapters.findMissionPlaces;
  const std::string placeType = mission_->placeType;
  busy_ = true;
  if (!source) {
    busy_ = false;
    status_ = kMissionaryNoOriginSource;
    changed();
    co_return;
  }
  status_ = kMissionaryFinding;
  changed();
  std::optional<DiroNativeAdapterResult<std::vector<DiroNativeMissionPlace>>> found;
  try {
    platform::Task<DiroNativeAdapterResult<DiroNativeGpsFix>> reading = source();
    DiroNativeAdapterResult<DiroNativeGpsFix> origin = co_await std::move(reading);
    if (!ticket.holds()) co_return;
    if (!origin.succeeded() || !origin.value) {
      busy_ = false;
      status_ = origin.message;
      changed();
      co_return;
    }
    // An origin from readSearchOrigin is not a device reading, so it does not replace the last GPS
    // fix.
    if (!fromOrigin) lastFix_ = origin.value;
    if (!find) {
      busy_ = false;
      status_ = kMissionaryNoPlacesAdapter;
      changed();
      co_return;
    }
    DiroNativeMissionPlacesRequest request;
    request.fix = *origin.value;
    request.placeType = placeType;
    request.maxResults = kMaxPlaces;
    request.radiusMeters = kSearchRadiusMeters;
    platform::Task<DiroNativeAdapterResult<std::vector<DiroNativeMissionPlace>>> finding = find(std::move(request));
    found = co_await std::move(finding);
  } catch (...) {
    // A slot that throws instead of answering: the search ends with the places' failure.
    if (platform::isLifetimeStop(std::current_exception())) throw;
    found = DiroNativeAdapterResult<std::vector<DiroNativeMissionPlace>>::failure(kMissionaryPlacesFailed);
  }
  if (!ticket.holds()) co_return;
  busy_ = false;
  status_ = found->message;
  // A failure, or a success without a value, gives an empty list; the adapter's message is shown
  // either way.
  places_ = found->succeeded() ? found->value.value_or(std::vector<DiroNativeMissionPlace>{})
                               : std::vector<DiroNativeMissionPlace>{};
  if (fromOrigin && !places_.empty()) {
    // From the home area the nearest place is the destination: the mission starts at once.
    place_ = places_.front();
    // startMission replaces the status and reports the change itself, hence the return before the
    // call below.
    startMission();
    co_return;
  }
  changed();
}

void DiroMissionarySession::choosePlace(const DiroNativeMissionPlace& place) {
  // Drops a search or arrival check still under way for the previous place; clearing
  // visitRecorded_ keeps that place's arrival from counting for this one.
  nextGeneration();
  poll_.cancel();
  visitRecorded_ = false;
  busy_ = false;
  place_ = place;
  status_ = "Connected place selected: " + place.name + ".";
  changed();
}

// Makes a place from the typed name and note. It has no coordinates, so check answers with
// kMissionaryDraftCannotArrive instead of recording an arrival.
void DiroMissionarySession::useLocalPlace() {
  const std::string name = trimmed(placeName_.text());
  if (name.empty()) {
    status_ = kMissionaryNoDraftName;
    changed();
    return;
  }
  // Microseconds since the clock's epoch make the id: 1700000000 seconds gives
  // "local-1700000000000000".
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(clock_.now().time_since_epoch()).count();
  place_ = DiroNativeMissionPlace{.id = "local-" + std::to_string(micros),
                                  .name = name,
                                  .address = trimmed(placeNote_.text())};
  status_ = kMissionaryDraftSelected;
  changed();
}

void DiroMissionarySession::startMission() {
  if (!place_) {
    status_ = kMissionaryNoPlace;
    changed();
    return;
  }
  screen_ = DiroMissionaryScreen::active;
  status_ = "Visit " + place_->name + ", then confirm when your mission is complete.";
  poll_.start(clock_, kPollPeriod, [this](std::int64_t) {
    // A tick that falls while an earlier check is waiting does nothing, because check returns when
    // busy_ is set.
    if (!visitRecorded_ && !completed_) checkArrival(false);
  });
  changed();
  // The first check does not wait for a poll period to pass.
  checkArrival(false);
}

// With confirm false this is the background check: a missing fix or a place still too far away
// leaves the status text alone. With confirm true those outcomes are shown, and a recorded visit
// goes on to the reward.
void DiroMissionarySession::checkArrival(bool confirm) {
  generation_.spawn(checkGuarded(confirm), "Checking a mission arrival");
}

// Wraps check so that a throwing slot ends in a status message and a cleared busy_, rather than
// leaving later checks blocked.
platform::Task<void> DiroMissionarySession::checkGuarded(bool confirm) {
  const platform::LifetimeTicket ticket = generation_.ticket();
  bool failed = false;
  try {
    platform::Task<void> checking = check(confirm);
    co_await std::move(checking);
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception())) throw;
    failed = true;
  }
  // A failure that belongs to an earlier choice is dropped like its result would have been.
  if (!failed || !ticket.holds()) co_return;
  busy_ = false;
  status_ = kMissionaryUnableToCheck;
  changed();
}

platform::Task<void> DiroMissionarySession::check(bool confirm) {
  if (busy_ || completed_ || !mission_ || !place_) co_return;
  const platform::LifetimeTicket ticket = generation_.ticket();
  const DiroNativeBoostMissionInputAdapters& adapters = options_.adapters;
  // Once the visit is recorded, a later confirm skips GPS and the arrival slot and goes straight
  // to the claim.
  if (!visitRecorded_) {
    if (!place_->latitude || !place_->longitude) {
      status_ = kMissionaryDraftCannotArrive;
      changed();
      co_return;
    }
    if (!adapters.readGpsFix || !adapters.recordArrival) {
      status_ = kMissionaryNoArrivalAdapter;
      changed();
      co_return;
    }
    const auto readGps = adapters.readGpsFix;
    const auto record = adapters.recordArrival;
    busy_ = true;
    if (confirm) status_ = kMissionaryChecking;
    changed();
    platform::Task<DiroNativeAdapterResult<DiroNativeGpsFix>> reading = readGps();
    DiroNativeAdapterResult<DiroNativeGpsFix> fix = co_await std::move(reading);
    // The ticket must be tested before mission_ and place_ are read again, since cancelMission
    // empties both after moving to a new generation.
    if (!ticket.holds()) co_return;
    if (!fix.succeeded() || !fix.value) {
      busy_ = false;
      if (confirm) status_ = kMissionaryNoFix;
      changed();
      co_return;
    }
    lastFix_ = fix.value;
    DiroNativeArrivalRequest request;
    request.fix = *fix.value;
    request.place = *place_;
    request.radiusMeters = mission_->arrivalRadiusMeters;
    request.missionId = mission_->id;
    platform::Task<DiroNativeAdapterResult<bool>> recording = record(std::move(request));
    DiroNativeAdapterResult<bool> arrived = co_await std::move(recording);
    if (!ticket.holds()) co_return;
    // value is compared with true, so an empty value counts as not arrived, the same as false.
    if (!arrived.succeeded() || arrived.value != true) {
      busy_ = false;
      if (confirm) status_ = arrived.succeeded() ? std::string(kMissionaryGetCloser) : arrived.message;
      changed();
      co_return;
    }
    visitRecorded_ = true;
    busy_ = false;
    status_ = kMissionaryVisitRecorded;
    // The arrival is settled, so polling ends even if the reward is claimed much later.
    poll_.cancel();
    changed();
  }
  // A background check stops here: reaching the place records the visit but does not claim the
  // reward.
  if (!confirm) co_return;
  platform::Task<void> claiming = claim();
  co_await std::move(claiming);
}

// Reached from check once the visit is recorded. A failed claim leaves visitRecorded_ set, so the
// next confirm retries the reward without another arrival check.
platform::Task<void> DiroMissionarySession::claim() {
  const platform::LifetimeTicket ticket = generation_.ticket();
  const auto complete = options_.adapters.completeMission;
  if (!complete) {
    busy_ = false;
    status_ = kMissionaryNoRewardAdapter;
    changed();
    co_return;
  }
  // A copy, because the rings are added after the wait, when mission_ should no longer be relied
  // on.
  const DiroNativeMissionTemplate mission = *mission_;
  busy_ = true;
  changed();
  platform::Task<DiroNativeAdapterResult<DiroNothing>> claiming =
      complete(DiroNativeRewardRequest{.missionId = mission.id, .placeId = place_->id});
  DiroNativeAdapterResult<DiroNothing> reward = co_await std::move(claiming);
  if (!ticket.holds()) co_return;
  busy_ = false;
  status_ = reward.message;
  if (reward.succeeded()) {
    completed_ = true;
    ++missionsCompleted_;
    ++placesVisited_;
    ringsEarned_ += mission.rings;
  }
  changed();
}

// Returns to the mission list. The totals for missions, places and rings are left as they are.
void DiroMissionarySession::cancelMission() {
  poll_.cancel();
  nextGeneration();
  visitRecorded_ = false;
  completed_ = false;
  mission_.reset();
  place_.reset();
  status_.reset();
  screen_ = DiroMissionaryScreen::missions;
  changed();
}

void DiroMissionarySession::openInfo() {
  returnScreen_ = screen_;
  screen_ = DiroMissionaryScreen::info;
  changed();
}

// Goes one screen back. The generation moves on first, whatever the screen, so work in flight is
// dropped and the branches below restart what the screen returned to needs.
void DiroMissionarySession::back() {
  nextGeneration();
  busy_ = false;
  poll_.cancel();
  switch (screen_) {
    case DiroMissionaryScreen::info:
      screen_ = returnScreen_;
      if (screen_ == DiroMissionaryScreen::active) {
        // The poll was cancelled above, so the active screen needs it started again.
        startMission();
        return;
      }
      changed();
      // A search dropped by the new generation would leave this screen without results, so the
      // search from the origin runs again.
      if (screen_ == DiroMissionaryScreen::places && options_.adapters.readSearchOrigin) findPlaces();
      return;
    case DiroMissionaryScreen::active:
      // visitRecorded_ is kept, so starting the same place again does not require a second
      // arrival.
      screen_ = DiroMissionaryScreen::places;
      changed();
      return;
    case DiroMissionaryScreen::places:
      screen_ = DiroMissionaryScreen::missions;
      status_.reset();
      changed();
      return;
    case DiroMissionaryScreen::missions:
      if (options_.onLeave) options_.onLeave();
      return;
  }
}

void DiroMissionarySession::saveZip() {
  // One save at a time: zipSaving_ is set before the coroutine is spawned, so a second press
  // returns here.
  if (!options_.adapters.saveMissionZip || zipSaving_) return;
  zipSaving_ = true;
  zipMessage_.reset();
  changed();
  page_.spawn(save(trimmed(zip_.text())), "Saving the mission ZIP code");
}

platform::Task<void> DiroMissionarySession::save(std::string zip) {
  const platform::LifetimeTicket ticket = page_.ticket();
  const auto saveSlot = options_.adapters.saveMissionZip;
  std::string message;
  try {
    platform::Task<DiroNativeAdapterResult<DiroNothing>> saving = saveSlot(std::move(zip));
    DiroNativeAdapterResult<DiroNothing> saved = co_await std::move(saving);
    // The slot's message is shown for success and failure alike; the fixed text below is for a
    // slot that throws.
    message = std::move(saved.message);
  } catch (...) {
    message = kMissionaryZipFailed;
  }
  if (!ticket.holds()) co_return;
  zipSaving_ = false;
  zipMessage_ = std::move(message);
  changed();
}

}  // namespace diro::boost
