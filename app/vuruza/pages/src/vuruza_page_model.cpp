/*
 * Keeps the state behind the Vuruza page and runs its loading, discovery and saving as coroutines
 * spawned on one lifetime or awaited by the caller. The store holds the records, the preferences
 * and the suggestions of discover mode, while results of the other modes live only in results_.
 * refresh() does nothing until a load has succeeded. Late answers pass two guards: the lifetime
 * ticket tells whether the model may still be touched, and generation_ tells whether a discovery
 * is still the latest one asked for.
 */
#include <diro/vuruza/pages/vuruza_page_model.h>

#include <diro/platform/text_helpers.h>
#include <algorithm>

namespace diro::vuruza {
namespace {

platform::UtcTime utcNow(const platform::Clock& clock) {
  return std::chrono::time_point_cast<std::chrono::microseconds>(clock.now());
}

// Discover lists suggestions, not saved records, so it has no status; collectionFor returns before
// asking for one.
const char* statusOf(VuruzaTab tab) {
  switch (tab) {
    case VuruzaTab::consider:
      return kVuruzaConsidered;
    case VuruzaTab::commit:
      return kVuruzaCommitted;
    case VuruzaTab::memories:
      return kVuruzaFinished;
    case VuruzaTab::discover:
      break;
  }
  return "";
}

}  // namespace

VuruzaPageModel::VuruzaPageModel(Options options)
    : store_(std::move(options.store)),
      recommend_(std::move(options.recommend)),
      owned_(std::move(options.owned)),
      sessionRefreshing_(std::move(options.sessionRefreshing)),
      sessionMessage_(std::move(options.sessionMessage)),
      clock_(options.clock ? options.clock : &platform::systemClock()) {
  // The auth and session sources are optional, but the store is not: it is dereferenced without a
  // check later on. The callbacks capture this, so close() has to drop the subscriptions.
  if (options.auth) authChanges_ = options.auth->listen([this] { identityChanged(); });
  if (options.session) {
    sessionChanges_ = options.session->listen([this] {
      if (owned()) changed();
    });
  }
  // Every change of the issue's text drops the discovery it was asked with.
  issueChanges_ = issue_.listen([this] {
    // A notification that leaves the text as it was is ignored. identityChanged relies on this by
    // emptying issueSeen_ before it empties the field.
    if (issue_.text() == issueSeen_) return;
    issueSeen_ = issue_.text();
    invalidate();
  });
}

VuruzaPageModel::~VuruzaPageModel() { close(); }

void VuruzaPageModel::close() {
  // Raising the generation makes a discovery in flight fail its check, even before the lifetime
  // ends. The destructor calls this again after an explicit close.
  ++generation_;
  authChanges_ = {};
  sessionChanges_ = {};
  issueChanges_ = {};
  lifetime_.end();
}

bool VuruzaPageModel::busy() const {
  // The session's own refresh counts only in discover mode, because the other modes show results_.
  return refreshing_ || (mode_ == "discover" && sessionRefreshing_ && sessionRefreshing_());
}

std::optional<std::string> VuruzaPageModel::statusText() const {
  if (message_) return message_;
  return sessionMessage_ ? sessionMessage_() : std::nullopt;
}

void VuruzaPageModel::selectTab(VuruzaTab tab) {
  tab_ = tab;
  changed();
}

void VuruzaPageModel::selectMode(std::string mode) {
  // invalidate() already announces a change while the old mode is still set, so a second changed()
  // has to follow the assignment.
  invalidate();
  mode_ = std::move(mode);
  changed();
}

void VuruzaPageModel::selectIssueKind(std::string kind) {
  invalidate();
  issueKind_ = std::move(kind);
  changed();
}

// Brings records_ in line with the store and drops what was derived from the old copy. savedIds_
// and collection_ are valid only for the current records_, so both readers call this first.
void VuruzaPageModel::prepareProjection() {
  if (!loaded_ || !owned()) {
    records_.clear();
    projected_ = false;
    savedIds_.reset();
    collectionTab_.reset();
    collection_.clear();
    return;
  }
  const std::vector<VuruzaRecord>& records = store_->records();
  // Records are compared by value, so an unchanged store keeps the derived lists. projected_ is
  // needed because an empty store would otherwise look equal to a projection never made.
  if (projected_ && records == records_) return;
  records_ = records;
  projected_ = true;
  savedIds_.reset();
  collectionTab_.reset();
  collection_.clear();
}

std::vector<VuruzaExperience> VuruzaPageModel::visibleSuggestions() {
  prepareProjection();
  if (!savedIds_) {
    savedIds_.emplace();
    for (const VuruzaRecord& record : records_) savedIds_->push_back(record.experience().id());
  }
  // This is a copy, so hiding saved entries leaves the store and results_ intact. Suggestions a, b
  // and c with b already saved give a and c, and b returns once its record is gone.
  std::vector<VuruzaExperience> visible = mode_ == "discover" ? store_->suggestions() : results_;
  std::erase_if(visible, [&](const VuruzaExperience& experience) {
    return std::find(savedIds_->begin(), savedIds_->end(), experience.id()) != savedIds_->end();
  });
  return visible;
}

// Holds the list of one tab at a time. The returned reference shows other contents after a call
// for another tab or after the records change, so use it before asking again.
const std::vector<VuruzaRecord>& VuruzaPageModel::collectionFor(VuruzaTab tab) {
  static const std::vector<VuruzaRecord> none;
  prepareProjection();
  if (tab == VuruzaTab::discover) return none;
  if (collectionTab_ == tab) return collection_;
  collection_.clear();
  for (const VuruzaRecord& record : records_) {
    if (record.status() == statusOf(tab)) collection_.push_back(record);
  }
  if (tab == VuruzaTab::commit) {
    // Soonest appointment first, with equal times left in store order. The comparison dereferences
    // date() unchecked, so a record with the committed status must carry one; finishedAt() below
    // has the same precondition.
    std::stable_sort(collection_.begin(), collection_.end(), [](const VuruzaRecord& a, const VuruzaRecord& b) {
      return a.date()->instant() < b.date()->instant();
    });
  } else if (tab == VuruzaTab::memories) {
    std::stable_sort(collection_.begin(), collection_.end(), [](const VuruzaRecord& a, const VuruzaRecord& b) {
      return a.finishedAt()->instant() > b.finishedAt()->instant();
    });
  }
  collectionTab_ = tab;
  return collection_;
}

void VuruzaPageModel::load() {
  if (loading_) return;
  loading_ = true;
  lifetime_.spawn(runLoad(), "Opening Vuruza");
}

platform::Task<void> VuruzaPageModel::runLoad() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    platform::Task<void> loading = store_->load();
    co_await std::move(loading);
    if (current(ticket, this)) {
      loaded_ = true;
      message_.reset();
    }
  } catch (const platform::GuardLost&) {
    // Rethrown ahead of the general handler so that a lost guard is not reported as an unreadable
    // store.
    throw;
  } catch (...) {
    if (ticket.holds()) message_ = kVuruzaStoreUnreadable;
  }
  if (!ticket.holds()) co_return;
  loading_ = false;
  changed();
}

void VuruzaPageModel::refresh() {
  if (!loaded_ || !owned() || refreshing_) return;
  // resumed_ stays unset until the first lifecycle event, and unset counts as running; only an
  // explicit pause blocks the search.
  if (resumed_ && !*resumed_) return;
  if (platform::diroTrimmedText(store_->preferences().area()).empty()) return;
  if (mode_ == "switch" && platform::diroTrimmedText(issue_.text()).empty()) {
    message_ = kVuruzaTellSwitch;
    changed();
    return;
  }
  lifetime_.spawn(runRefresh(), "Finding experiences");
}

platform::Task<void> VuruzaPageModel::runRefresh() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Taking a new number makes an earlier discovery stale. If this one is 5 and selectMode raises
  // the counter to 6, the answer to 5 is dropped.
  const std::uint64_t generation = ++generation_;
  // Asked again when the store is about to write, possibly after the page is gone: the ticket
  // is looked at before anything of the page.
  auto stillAsked = [this, ticket, generation] { return ticket.holds() && owned() && generation_ == generation; };
  VuruzaDiscoveryRequest request;
  request.preferences = store_->preferences().copyWith(mode_ == "ultra");
  request.mode = mode_;
  request.issue = mode_ == "switch" ? platform::diroTrimmedText(issue_.text()) : std::string();
  request.issueKind = issueKind_;
  request.reflections = vuruzaReflections(store_->records());
  request.previous = vuruzaPreviousTexts(store_->records());
  refreshing_ = true;
  message_.reset();
  changed();
  try {
    platform::Task<std::vector<VuruzaExperience>> asking = recommend_(std::move(request));
    std::vector<VuruzaExperience> results = co_await std::move(asking);
    if (stillAsked()) {
      // Read before the results are moved away below, as the vector may not be asked afterwards.
      const bool empty = results.empty();
      if (mode_ == "discover") {
        // The store receives the same check, so a request overtaken during the write can still be
        // refused there.
        std::function<bool()> accept = stillAsked;
        platform::Task<void> storing = store_->saveSuggestions(std::move(results), std::move(accept));
        co_await std::move(storing);
      } else {
        results_ = std::move(results);
      }
      if (stillAsked()) {
        if (empty) {
          message_ = kVuruzaNothingFound;
        } else {
          message_.reset();
        }
      }
    }
  } catch (const platform::GuardLost&) {
    throw;
  } catch (...) {
    if (stillAsked()) message_ = kVuruzaDiscoveryFailed;
  }
  // Only the latest run may clear the flag; for an older one it now belongs to a newer run or was
  // cleared by whoever raised the generation.
  if (ticket.holds() && generation_ == generation) {
    refreshing_ = false;
    changed();
  }
}

void VuruzaPageModel::invalidate() {
  ++generation_;
  refreshing_ = false;
  results_.clear();
  message_.reset();
  changed();
}

// Runs one write at a time: a call made while another is saving returns without starting its
// action. A write that throws leaves kVuruzaSaveFailed in message_, which the callers test before
// moving on.
platform::Task<void> VuruzaPageModel::runSave(std::function<platform::Task<void>()> action) {
  if (!owned() || saving_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  saving_ = true;
  message_.reset();
  changed();
  try {
    platform::Task<void> writing = action();
    co_await std::move(writing);
  } catch (const platform::GuardLost&) {
    throw;
  } catch (...) {
    if (ticket.holds()) message_ = kVuruzaSaveFailed;
  }
  if (!ticket.holds()) co_return;
  saving_ = false;
  changed();
}

void VuruzaPageModel::consider(VuruzaExperience experience) {
  // The action captures the store pointer and values but not this, so the write itself reads
  // nothing of the model.
  auto store = store_;
  lifetime_.spawn(runSave([store, experience]() { return store->consider(experience); }), "Considering an experience");
}

VuruzaDateTime VuruzaPageModel::proposedMoment(const VuruzaExperience& experience) const {
  const platform::UtcTime now = utcNow(*clock_);
  const int year = VuruzaDateTime::local(now).fields().year;
  // A start time is proposed only if it lies after now and before 1 January five years on; with a
  // clock in 2030 the limit is the start of 2035. Anything else falls back to 1440 minutes from
  // now.
  const VuruzaDateTime limit = VuruzaDateTime::localAt(year + 5, 1, 1);
  if (experience.startsAt() && *experience.startsAt() > now && *experience.startsAt() < limit.instant()) {
    return VuruzaDateTime::local(*experience.startsAt());
  }
  return VuruzaDateTime::local(now).plusMinutes(24 * 60);
}

bool VuruzaPageModel::refusePast(const VuruzaDateTime& appointment) {
  // An appointment at exactly the current microsecond is still accepted.
  if (appointment.instant() >= utcNow(*clock_)) return false;
  message_ = kVuruzaPastTime;
  changed();
  return true;
}

platform::Task<void> VuruzaPageModel::commitAt(VuruzaExperience experience, VuruzaDateTime appointment) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!current(ticket, this) || refusePast(appointment)) co_return;
  auto store = store_;
  platform::Task<void> saving =
      runSave([store, experience, appointment]() { return store->commit(experience, appointment); });
  co_await std::move(saving);
  if (ticket.holds() && !message_) selectTab(VuruzaTab::commit);
}

platform::Task<void> VuruzaPageModel::saveNotes(std::string id, std::string text, bool finish) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!current(ticket, this)) co_return;
  auto store = store_;
  platform::Task<void> saving = runSave([store, id, text, finish]() {
    return finish ? store->finish(id, text) : store->saveNotes(id, text);
  });
  co_await std::move(saving);
  if (finish && ticket.holds() && !message_) selectTab(VuruzaTab::memories);
}

platform::Task<void> VuruzaPageModel::savePreferences(VuruzaPreferences preferences) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!current(ticket, this)) co_return;
  // Earlier results were found with the old preferences, so they go before the write starts. A new
  // search follows only if no message is left.
  invalidate();
  auto store = store_;
  platform::Task<void> saving = runSave([store, preferences]() { return store->savePreferences(preferences); });
  co_await std::move(saving);
  if (ticket.holds() && !message_) refresh();
}

void VuruzaPageModel::lifecycleChanged(bool resumed) {
  resumed_ = resumed;
  if (resumed) return;
  // A pause drops the discovery in flight but, unlike invalidate(), keeps the results and message
  // already shown. Resuming does not start a search by itself.
  ++generation_;
  refreshing_ = false;
  changed();
}

void VuruzaPageModel::identityChanged() {
  if (!owned()) {
    ++generation_;
    // Emptied before the field, so the issue listener sees no difference and does not run
    // invalidate() halfway through this reset.
    issueSeen_.clear();
    issue_.setText("");
    loaded_ = false;
    refreshing_ = false;
    results_.clear();
    // With loaded_ now false this empties the records and the lists derived from them.
    prepareProjection();
    message_ = kVuruzaSignInAgain;
    changed();
    return;
  }
  if (!loaded_ && !loading_) load();
}

}  // namespace diro::vuruza
