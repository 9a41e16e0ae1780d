// Feeds arbitrary bytes to the broker journal reader: the header and frame walk and the replay
// of every payload into the in-memory ledger, exactly as opening a journal does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "journal_format.h"
#include "journal_ledger.h"

namespace {

namespace fmt = ostrel::core::journal_format;

const std::string kIdentity(64, '7');

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses whether a valid header is put in front, so that most inputs reach
  // the frames and the record rules rather than stopping at the magic line.
  const bool with_header = (data[0] & 1) != 0;
  std::string image = with_header ? fmt::Header(kIdentity) : std::string();
  image.append(reinterpret_cast<const char*>(data + 1), size - 1);

  ostrel::core::detail::JournalLedger ledger;
  const bool accepted = fmt::ReadImage(image, kIdentity, [&ledger](std::string_view payload) {
    return ledger.Apply(payload, false);
  });
  if (accepted) {
    ledger.CapacityAfter({}, 0, image.size());
    ledger.Recovery();
  }
  return 0;
}
