#pragma once

// DiroOstrelTubeNoteStore: the lessons a user saves from OstrelTube, kept on the device as
// productivity notes (tool id "ostrel-tube"), one private JSON notebook per account:
// <data directory>/diro/ostrel-tubes/<sha-256 of the account>/notes.json. It lists, fetches and
// adds notes, never edits or deletes one. A file or directory that is not what it should be
// (a link anywhere on the path, the wrong type, permissions or owner, oversize) is refused and
// left as it is; a write goes through an exclusive private temporary file renamed over the
// notebook; the operations on one notebook run one after another across the process; the
// store stops as soon as its account probe turns false.
//
//   auto store = DiroOstrelTubeNoteStore::onDevice([&client] { return client.isCurrent(); }, uid);
//   DiroProductivityNote note = co_await store.save(diroNewTubeNoteId(), text, title);
//   std::vector<DiroProductivityNote> notes = co_await store.loadAll();   // newest first

#include <diro/boost/productivity_notebook.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::media {

using boost::DiroProductivityNote;

// 32 lower-case hexadecimal digits from 16 secure random bytes.
std::string diroNewTubeNoteId();

class DiroOstrelTubeNoteStore {
 public:
  static constexpr std::size_t kMaxNotes = 200;
  static constexpr std::size_t kMaxFileBytes = 16u << 20;
  static constexpr int kMaxTextUnits = 80000;
  static constexpr std::size_t kMaxNoteBytes = 98304;
  static constexpr const char* kToolId = "ostrel-tube";

  // True while the store may be used (the lesson client's isCurrent).
  using AccountProbe = std::function<bool()>;
  // An environment variable's value (nothing: unset).
  using Environment = std::function<std::optional<std::string>(const std::string& name)>;

  // The owner's notebook under $XDG_DATA_HOME (when absolute), else $HOME/.local/share (when
  // absolute); StateError "An absolute app-data directory is required." without either.
  // `environment` nothing: the process's.
  static DiroOstrelTubeNoteStore onDevice(AccountProbe probe, std::string ownerUid,
                                          Environment environment = {}, platform::Clock* clock = nullptr);

  // ArgumentError "A valid account is required for tube notes." for an owner that is empty,
  // over 128 UTF-16 units, padded or with control characters; "Tube notes must stay inside
  // their storage root." for a notebook outside `storageRoot`. Touches nothing on disk.
  DiroOstrelTubeNoteStore(std::filesystem::path notebook, AccountProbe probe, std::string ownerUid,
                          std::filesystem::path storageRoot, platform::Clock* clock = nullptr);

  platform::Task<std::vector<DiroProductivityNote>> loadAll() const;
  // FileSystemError "This saved tube is unavailable." when no note has that id.
  platform::Task<DiroProductivityNote> get(std::string id) const;
  // The new note, or the one stored under `id` when it holds the same title and text.
  platform::Task<DiroProductivityNote> save(std::string id, std::string text, std::string title) const;
  // Final: queued and running operations fail at their next check.
  void close() { state_->closed = true; }

  const std::filesystem::path& notebook() const { return state_->notebook; }

  struct State {
    std::filesystem::path notebook;
    std::filesystem::path root;
    std::string owner;
    AccountProbe probe;
    platform::Clock* clock = nullptr;
    bool closed = false;
  };

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::media
