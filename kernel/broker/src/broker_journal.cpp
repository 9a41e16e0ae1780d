/*
 * Records the steps of a grant, and revocations, in one locked file inside a private directory,
 * and mirrors them in an in-memory ledger. Provision creates the file with its header; Open locks
 * it and replays it into the ledger. Reserve, Change and Revoke ask the ledger whether a step is
 * allowed, then write through Impl::Append, while the queries only look. Impl::Run serialises this
 * work and refuses a process other than the opener. A failed write, or lost custody noticed by
 * Append, leaves `ready` false, and then only a new Open gives a usable journal.
 */
#include "ostrel/core/broker_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

#include "journal_files.h"
#include "journal_format.h"
#include "journal_ledger.h"
#include "ostrel/core/detail/file_descriptor.h"

namespace ostrel::core {
namespace fmt = journal_format;
using detail::FileDescriptor;

namespace {

constexpr const char* kFileName = "journal";

bool SameTime(const struct timespec& a, const struct timespec& b) noexcept {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Nothing about the file changed since we last looked at it ourselves.
bool Unchanged(const struct stat& now, const struct stat& known) noexcept {
  // An overwrite of equal length keeps the size, so the times count too. A program can set mtime
  // back, but doing so moves ctime.
  return now.st_size == known.st_size && SameTime(now.st_mtim, known.st_mtim) &&
         SameTime(now.st_ctim, known.st_ctim);
}

// LOCK_NB makes a second opener fail at once instead of waiting. The lock belongs to the open
// file, so it lasts until the descriptor and any copies inherited through fork are closed.
bool LockExclusive(int fd) noexcept {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

struct BrokerJournal::Impl {
  FileDescriptor directory_fd;
  FileDescriptor file_fd;
  // No process has id -1, so an Impl counts as foreign until Open sets this.
  pid_t owner_pid = -1;
  std::string directory;
  // The file as it stood after Open or our last append. Its size is where the next frame goes, and
  // Custody treats any difference from it as a change by someone else.
  struct stat file_stat {};
  struct stat directory_stat {};
  SyncFunction sync;
  mutable std::mutex mutex;
  bool ready = false;
  detail::JournalLedger ledger;

  // A forked child shares the file offset and the lock with its parent, but its ledger copy would
  // miss the parent's later records, so it is refused.
  bool Foreign() const noexcept { return ::getpid() != owner_pid; }

  // Runs `body` under the mutex in the owning process. An exception (an allocation failure)
  // answers false and, for operations that write, leaves the journal unusable; a failing
  // mutex answers false.
  template <typename Body>
  bool Run(bool poison_on_exception, Body&& body) const noexcept {
    // Tested before locking: in a forked child the copied mutex may be held by a thread that does
    // not exist there, and locking it could wait forever.
    if (Foreign()) return false;
    try {
      std::lock_guard<std::mutex> lock(mutex);
      try {
        return body();
      } catch (...) {
        // The inner try sits inside the lock's scope, so `ready` is still changed under the mutex.
        // The cast is needed because the const queries share this method.
        if (poison_on_exception) const_cast<Impl*>(this)->ready = false;
        return false;
      }
    } catch (...) {
      return false;
    }
  }

  // The directory and the file are still exactly the ones we opened, private to us, and the
  // file was changed by nobody else since our last write.
  bool Custody() const {
    if (!ready || Foreign()) return false;
    // File and directory are each examined twice, through the held descriptor and by name. If the
    // journal is renamed and another put in its place, the descriptor still shows the old inode,
    // and only the lookup by name reveals the swap.
    struct stat file_by_fd {}, file_by_name {}, directory_by_fd {}, directory_by_path {};
    if (::fstat(file_fd.Get(), &file_by_fd) != 0 ||
        ::fstatat(directory_fd.Get(), kFileName, &file_by_name, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(directory_fd.Get(), &directory_by_fd) != 0 ||
        ::lstat(directory.c_str(), &directory_by_path) != 0) {
      return false;
    }
    for (const struct stat* seen : {&directory_by_fd, &directory_by_path}) {
      if (!detail::PrivateDirectory(*seen) || !detail::SameObject(*seen, directory_stat)) {
        return false;
      }
    }
    for (const struct stat* seen : {&file_by_fd, &file_by_name}) {
      if (!detail::PrivateFile(*seen) || !detail::SameObject(*seen, file_stat) ||
          !Unchanged(*seen, file_stat)) {
        return false;
      }
    }
    return true;
  }

  std::uint64_t KnownSize() const noexcept { return static_cast<std::uint64_t>(file_stat.st_size); }

  // The only writer. A frame is written at the known end of the file and made durable before
  // its record takes effect in memory; once a write may have reached the file only partly, the
  // journal is unusable until it is opened (and replayed) again.
  bool Append(const std::string& payload) {
    if (!Custody()) {
      ready = false;
      return false;
    }
    const std::string frame = fmt::Frame(payload);
    // These refusals come before `ready` is cleared, so a record that does not fit is turned down
    // and the journal stays usable. The subtraction cannot wrap, because Open rejects a larger
    // file and this test bounds each append.
    if (payload.size() > fmt::kMaxPayloadSize ||
        !ledger.CapacityAfter(payload, frame.size(), KnownSize()) ||
        frame.size() > fmt::kMaxFileSize - KnownSize()) {
      return false;
    }
    // Cleared before the file is touched, so every early return below leaves the journal unusable.
    // It is set again only after the write, the sync, the size check and the ledger have all
    // succeeded.
    ready = false;
    if (::lseek(file_fd.Get(), 0, SEEK_END) != static_cast<off_t>(file_stat.st_size)) return false;
    if (!detail::WriteAll(file_fd.Get(), frame)) return false;
    if (!sync || !sync(file_fd.Get())) return false;
    // Our own write changed size and times, so the remembered status must be renewed or the next
    // Custody would fail. The size must have grown by exactly the frame: 500 bytes plus a frame of
    // 40 must give 540.
    struct stat written {};
    if (::fstat(file_fd.Get(), &written) != 0 || !detail::PrivateFile(written) ||
        !detail::SameObject(written, file_stat) ||
        static_cast<std::uint64_t>(written.st_size) != KnownSize() + frame.size()) {
      return false;
    }
    file_stat = written;
    if (!ledger.Apply(payload, true)) return false;
    ready = true;
    return true;
  }
};

BrokerJournal::BrokerJournal(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}

BrokerJournal::~BrokerJournal() = default;

// O_EXCL makes this fail if the name exists, so a journal is never overwritten. The lock keeps
// Open out while the header is being written. fchmod undoes what the umask took away, since
// PrivateFile wants exactly 0600, and the directory is synced as well so that the new name itself
// survives a crash.
bool BrokerJournal::Provision(const std::string& directory, const std::string& identity) noexcept {
  try {
    if (!fmt::Digest(identity)) return false;
    FileDescriptor directory_fd = detail::OpenPrivateDirectory(directory);
    if (!directory_fd.Valid()) return false;
    FileDescriptor file_fd(::openat(directory_fd.Get(), kFileName,
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file_fd.Valid() || !LockExclusive(file_fd.Get())) return false;
    struct stat status {};
    if (::fchmod(file_fd.Get(), 0600) != 0 || ::fstat(file_fd.Get(), &status) != 0 ||
        !detail::PrivateFile(status)) {
      return false;
    }
    return detail::WriteAll(file_fd.Get(), fmt::Header(identity)) &&
           detail::SyncRetrying(file_fd.Get()) && detail::SyncRetrying(directory_fd.Get());
  } catch (...) {
    return false;
  }
}

std::unique_ptr<BrokerJournal> BrokerJournal::Open(const std::string& directory,
                                                   const std::string& identity,
                                                   SyncFunction sync) noexcept {
  try {
    if (!fmt::Digest(identity)) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->owner_pid = ::getpid();
    impl->directory = directory;
    impl->sync = sync ? std::move(sync) : SyncFunction(detail::SyncRetrying);

    impl->directory_fd = detail::OpenPrivateDirectory(directory);
    if (!impl->directory_fd.Valid() || ::fstat(impl->directory_fd.Get(), &impl->directory_stat) != 0) {
      return nullptr;
    }
    // O_NONBLOCK keeps the open from waiting on a special file under this name, which PrivateFile
    // then rejects. The status is read after the lock is taken, and an empty file is refused.
    impl->file_fd = FileDescriptor(::openat(impl->directory_fd.Get(), kFileName,
                                            O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!impl->file_fd.Valid() || !LockExclusive(impl->file_fd.Get()) ||
        ::fstat(impl->file_fd.Get(), &impl->file_stat) != 0 ||
        !detail::PrivateFile(impl->file_stat) || impl->file_stat.st_size < 1 ||
        static_cast<std::uint64_t>(impl->file_stat.st_size) > fmt::kMaxFileSize) {
      return nullptr;
    }
    std::string image;
    if (!detail::ReadExactly(impl->file_fd.Get(), static_cast<std::size_t>(impl->file_stat.st_size),
                             image)) {
      return nullptr;
    }
    detail::JournalLedger& ledger = impl->ledger;
    const bool replayed = fmt::ReadImage(
        image, identity, [&ledger](std::string_view payload) { return ledger.Apply(payload, false); });
    if (!replayed) return nullptr;
    // Custody requires `ready`, so it is set first. That check compares against the status taken
    // before the read, and so also catches a file that changed while it was being replayed.
    impl->ready = true;
    if (!impl->Custody() || !ledger.CapacityAfter({}, 0, impl->KnownSize())) return nullptr;
    return std::unique_ptr<BrokerJournal>(new BrokerJournal(std::move(impl)));
  } catch (...) {
    return nullptr;
  }
}

bool BrokerJournal::Available() const noexcept {
  return impl_->Run(false, [this] { return impl_->Custody(); });
}

// Answers true whenever it cannot prove the opposite: in a foreign process, after lost custody or
// on an exception `settled` stays false. True therefore does not promise that an entry is there to
// recover.
bool BrokerJournal::HasRecovery() const noexcept {
  if (impl_->Foreign()) return true;
  bool settled = false;
  impl_->Run(false, [this, &settled] {
    settled = impl_->Custody() && impl_->ledger.Recovery() == nullptr;
    return true;
  });
  return !settled;
}

// The whole encoding must match, so a known request id with a different sequence is refused. A
// consumed install qualifies as well as an applying one, since the interruption may have come
// before applying was recorded.
bool BrokerJournal::CanRecover(const JournalBinding& binding) const noexcept {
  return impl_->Run(false, [this, &binding] {
    if (!impl_->Custody() || !fmt::Valid(binding) || binding.kind != fmt::kUpdateInstall) {
      return false;
    }
    const detail::JournalEntry* entry = impl_->ledger.Find(binding.request_id());
    return entry != nullptr && entry->encoded == fmt::Encode(binding) &&
           (entry->state == detail::kEntryConsumed || entry->state == detail::kEntryApplying);
  });
}

bool BrokerJournal::Reserve(const JournalBinding& binding, std::uint64_t now) noexcept {
  return impl_->Run(true, [this, &binding, now] {
    // Time may stand still but not go back: after a last stamp of 50, 50 passes and 49 is refused.
    // Custody is left to Append, so only `ready` is looked at here.
    const detail::JournalLedger& ledger = impl_->ledger;
    if (!impl_->ready || !fmt::Valid(binding) || now < ledger.LastStamp() ||
        ledger.Recovery() != nullptr || !ledger.AboveFloor(binding) ||
        ledger.EntryCount() >= fmt::kMaxEntries || ledger.Find(binding.request_id()) != nullptr ||
        ledger.ChallengeUsed(binding.challenge())) {
      return false;
    }
    return impl_->Append(fmt::Payload(fmt::kReserve, now, fmt::Encode(binding)));
  });
}

// Finds the entry by request id, demands an identical encoding, and then lets the entry's state
// decide whether a record of this kind may follow.
bool BrokerJournal::Change(std::uint8_t kind, const JournalBinding& binding,
                           std::uint64_t now) noexcept {
  return impl_->Run(true, [this, kind, &binding, now] {
    const detail::JournalLedger& ledger = impl_->ledger;
    if (!impl_->ready || !fmt::Valid(binding) || now < ledger.LastStamp()) return false;
    const detail::JournalEntry* entry = ledger.Find(binding.request_id());
    if (entry == nullptr || entry->encoded != fmt::Encode(binding)) return false;
    const bool install = entry->binding.kind == fmt::kUpdateInstall;
    const bool settled = ledger.Recovery() == nullptr;
    bool allowed = false;
    switch (kind) {
      case fmt::kConsume:
        allowed = entry->live && entry->state == detail::kEntryReserved &&
                  ledger.AboveFloor(entry->binding) && settled;
        break;
      // The floor is tested again here, so a revocation recorded after the consume still stops the
      // install from being marked as applying.
      case fmt::kApplying:
        allowed = entry->live && install && entry->state == detail::kEntryConsumed &&
                  ledger.AboveFloor(entry->binding) && settled;
        break;
      // No floor test: an install already being applied can have its end recorded even if its
      // generation was revoked meanwhile.
      case fmt::kComplete:
        allowed = entry->live && install && entry->state == detail::kEntryApplying;
        break;
      case fmt::kRecoveredCompleted:
      // Does not ask for `live` or the floor, unlike the consume and applying steps.
      case fmt::kRecoveredRolledBack:
        allowed = install && (entry->state == detail::kEntryConsumed ||
                              entry->state == detail::kEntryApplying);
        break;
      default:
        allowed = false;
    }
    if (!allowed) return false;
    return impl_->Append(fmt::Payload(kind, now, entry->encoded));
  });
}

bool BrokerJournal::Consume(const JournalBinding& binding, std::uint64_t now) noexcept {
  return Change(fmt::kConsume, binding, now);
}

bool BrokerJournal::MarkApplying(const JournalBinding& binding, std::uint64_t now) noexcept {
  return Change(fmt::kApplying, binding, now);
}

bool BrokerJournal::Complete(const JournalBinding& binding, std::uint64_t now) noexcept {
  return Change(fmt::kComplete, binding, now);
}

bool BrokerJournal::Recover(const JournalBinding& binding, JournalRecovery outcome,
                            std::uint64_t now) noexcept {
  switch (outcome) {
    case JournalRecovery::kCompleted: return Change(fmt::kRecoveredCompleted, binding, now);
    case JournalRecovery::kRolledBack: return Change(fmt::kRecoveredRolledBack, binding, now);
  }
  // Reached only by a value outside the enumeration, such as 2 cast to it.
  return false;
}

bool BrokerJournal::Revoke(const std::string& broker_id, std::uint64_t generation,
                           std::uint64_t now) noexcept {
  return impl_->Run(true, [this, &broker_id, generation, now] {
    const detail::JournalLedger& ledger = impl_->ledger;
    if (!impl_->ready || !fmt::Id(broker_id) || generation == 0 || now < ledger.LastStamp() ||
        !ledger.FloorAcceptable(broker_id, generation)) {
      return false;
    }
    std::string body;
    fmt::Text(body, broker_id);
    fmt::Number(body, generation);
    return impl_->Append(fmt::Payload(fmt::kRevoke, now, body));
  });
}

}  // namespace ostrel::core
