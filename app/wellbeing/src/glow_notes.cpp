/*
 * Keeps a notebook, made of one draft and a list of dated notes, as a JSON string in a preference
 * store under a key built from the owner. load and update each hand a step to chain_, and the step
 * gets the store, then reads the notebook. update goes on to change it and write the whole of it
 * back; saveDraft and add are changes passed to update. Stored text without the expected shape
 * raises FormatError and is left as it is.
 */
#include <diro/wellbeing/glow_notes.h>

#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/text_helpers.h>

namespace diro::wellbeing {

namespace {

constexpr const char* kUnreadable = "The stored reflections are not a notebook.";

}  // namespace

std::string diroGlowNotesKey(std::string_view owner) { return "diro.glow.v1." + platform::diroUriComponent(owner); }

DiroGlowNotes::DiroGlowNotes(std::string owner, DiroGlowPreferenceSource preferences, platform::DiroLocalTimeZone zone)
    : place_{diroGlowNotesKey(owner), std::move(preferences), std::move(zone)} {}

// An empty source function means the shared store.
platform::Task<platform::PreferenceStore*> DiroGlowNotes::store(const Place& place) {
  if (!place.preferences) co_return &platform::PreferenceStore::shared();
  platform::Task<platform::PreferenceStore*> obtained = place.preferences();
  co_return co_await std::move(obtained);
}

DiroGlowNotebook DiroGlowNotes::read(platform::PreferenceStore& store, const Place& place) {
  const std::optional<std::string> stored = store.getString(place.key);
  DiroGlowNotebook notebook;
  if (!stored) {
    // The key exists but holds no string. Returning an empty notebook here would let the next
    // update write over that value.
    if (store.contains(place.key)) throw FormatError(kUnreadable);
    return notebook;
  }
  const platform::Json json = platform::parseJsonOrDiscarded(*stored);
  if (json.is_discarded()) throw FormatError(kUnreadable);
  const auto draft = json.is_object() ? json.find("draft") : json.end();
  const auto notes = json.is_object() ? json.find("notes") : json.end();
  if (!json.is_object() || draft == json.end() || !draft->is_string() || notes == json.end() || !notes->is_array()) {
    throw FormatError(kUnreadable);
  }
  notebook.draft = draft->get<std::string>();
  // One bad note fails the whole read, since update writes back only what was read and would drop
  // the note for good.
  for (const platform::Json& note : *notes) {
    const auto text = note.is_object() ? note.find("text") : note.end();
    const auto at = note.is_object() ? note.find("at") : note.end();
    if (!note.is_object() || text == note.end() || !text->is_string() || at == note.end() || !at->is_string()) {
      throw FormatError(kUnreadable);
    }
    const std::optional<platform::UtcTime> when = place.zone.parse(at->get<std::string>());
    if (!when) throw FormatError(kUnreadable);
    notebook.notes.push_back({text->get<std::string>(), *when});
  }
  return notebook;
}

platform::Task<DiroGlowNotebook> DiroGlowNotes::load() {
  // The captures of a coroutine lambda live in the closure, not in the coroutine, so step is a
  // named local that stays alive until the awaited run ends.
  auto step = [place = place_]() -> platform::Task<DiroGlowNotebook> {
    platform::Task<platform::PreferenceStore*> obtained = store(place);
    platform::PreferenceStore* preferences = co_await std::move(obtained);
    co_return read(*preferences, place);
  };
  platform::Task<DiroGlowNotebook> reading = chain_.run(step);
  co_return co_await std::move(reading);
}

// Read, change and write happen in a single step, so change works on the notebook as stored at
// that moment, not on an earlier copy.
platform::Task<void> DiroGlowNotes::update(std::function<void(DiroGlowNotebook&)> change) {
  auto step = [place = place_, change = std::move(change)]() -> platform::Task<void> {
    platform::Task<platform::PreferenceStore*> obtained = store(place);
    platform::PreferenceStore* preferences = co_await std::move(obtained);
    DiroGlowNotebook notebook = read(*preferences, place);
    change(notebook);
    platform::Json notes = platform::Json::array();
    for (const DiroGlowNote& note : notebook.notes) {
      platform::Json entry = platform::Json::object();
      entry["text"] = note.text;
      entry["at"] = place.zone.format(note.at);
      notes.push_back(std::move(entry));
    }
    platform::Json json = platform::Json::object();
    json["draft"] = notebook.draft;
    json["notes"] = std::move(notes);
    platform::PreferenceWrite writing = preferences->setString(place.key, json.dump());
    const bool written = co_await writing;
    if (!written) throw StateError("Reflection storage unavailable.");
  };
  platform::Task<void> updating = chain_.run(step);
  co_await std::move(updating);
}

platform::Task<void> DiroGlowNotes::saveDraft(std::string text) {
  auto change = [text = std::move(text)](DiroGlowNotebook& notebook) { notebook.draft = text; };
  platform::Task<void> updating = update(change);
  co_await std::move(updating);
}

platform::Task<void> DiroGlowNotes::add(std::string text, platform::UtcTime at) {
  std::string note = platform::diroTrimmedText(text);
  // Blank text stores nothing and leaves the draft alone.
  if (note.empty()) co_return;
  auto change = [note = std::move(note), at](DiroGlowNotebook& notebook) {
    // Newest first: adding B to a list of A gives B, A. The draft is cleared in the same write
    // that stores the note.
    notebook.notes.insert(notebook.notes.begin(), DiroGlowNote{note, at});
    notebook.draft.clear();
  };
  platform::Task<void> updating = update(change);
  co_await std::move(updating);
}

}  // namespace diro::wellbeing
