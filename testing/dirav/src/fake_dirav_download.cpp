// The fake Dirav service's download endpoint: a granted item's envelope in 206 ranges.

#include <diro/testing/fake_dirav_service.h>

#include <charconv>

namespace diro::testing {
namespace {

// The key that ties the pause together: range() holds the second half under it, bodyPaused()
// counts what is held and resumeBody() releases it.
constexpr const char* kPausedBody = "dirav-paused-body";
constexpr std::size_t kDefaultPieceBytes = 8u * 1024u * 1024u;

// Splits each pair at its first "=", so later ones stay in the value. Pairs without "=" are
// dropped, the last of equal names wins, and percent escapes are not decoded.
std::map<std::string, std::string> queryFields(const std::string& query) {
  std::map<std::string, std::string> fields;
  std::size_t start = 0;
  while (start <= query.size()) {
    // For the last pair find gives npos, which min turns into the query's size, so start ends one
    // past it. Unclamped, npos + 1 would wrap to 0 and the loop would never end.
    const std::size_t end = std::min(query.find('&', start), query.size());
    const std::string pair = query.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    if (equals != std::string::npos) fields[pair.substr(0, equals)] = pair.substr(equals + 1);
    start = end + 1;
  }
  return fields;
}

// Accepts only text that is digits throughout and fits 64 bits: "12" gives 12, while "", "-1" and
// "12x" give nothing.
std::optional<std::uint64_t> decimal(const std::string& text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Clips to the envelope: of 10 bytes, first 8 and count 4 yield 2 bytes, and first 10 yields none.
std::string bytesOf(const platform::Bytes& envelope, std::uint64_t first, std::uint64_t count) {
  const std::uint64_t end = std::min<std::uint64_t>(first + count, envelope.size());
  if (first >= end) return {};
  return std::string(envelope.begin() + static_cast<std::ptrdiff_t>(first),
                     envelope.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace

void FakeDiravService::setPieceSizes(std::vector<std::size_t> sizes) {
  pieceSizes_ = std::move(sizes);
  nextPiece_ = 0;
}

bool FakeDiravService::bodyPaused() const { return backend_.heldCount(kPausedBody) > 0; }

void FakeDiravService::resumeBody() { backend_.server().release(kPausedBody); }

std::vector<std::uint64_t> FakeDiravService::requestedOffsets() const { return offsets_; }

ScriptedResponse FakeDiravService::download(const FakeCallableRequest& call) {
  if (call.raw.method != "GET") return ScriptedResponse::text("Method not allowed.", 405);
  if (!call.uid) return ScriptedResponse::text("Sign in first.", 401);
  auto fields = queryFields(call.raw.query);
  // A missing field reads as an empty string, so a request without an offset ends in the 400
  // below.
  const FakeDiravTarget target{fields["kind"], fields["id"]};
  const std::optional<std::uint64_t> offset = decimal(fields["offset"]);
  if (!offset) return ScriptedResponse::text("Which offset?", 400);
  // Recorded before the grant is judged, so requestedOffsets() also lists requests refused with
  // 403, 404 or 416.
  offsets_.push_back(*offset);

  auto grant = grants_.find(call.raw.headers.get("X-DIRO-Dirav-Grant").value_or(""));
  // The end() test has to precede the reads through the iterator. The grant is not used up, so one
  // grant serves successive ranges until it expires.
  if (fields["owner"] != *call.uid || grant == grants_.end() || grant->second.uid != *call.uid ||
      grant->second.target != target || grant->second.expires < clock_.now()) {
    return ScriptedResponse::text("This grant does not open this file.", 403);
  }
  const FakeDiravItem* found = item(*call.uid, target);
  if (!found || found->envelope.empty()) return ScriptedResponse::text("No such file.", 404);
  // Keeps the subtraction in range() from wrapping below zero.
  if (*offset >= found->envelope.size()) return ScriptedResponse::text("Past the end.", 416);
  return range(*found, *offset);
}

ScriptedResponse FakeDiravService::range(const FakeDiravItem& item, std::uint64_t offset) {
  const platform::Bytes& envelope = item.envelope;
  if (offset == 0) nextPiece_ = 0;
  std::size_t wanted = kDefaultPieceBytes;
  // nextPiece_ counts on past the list and min clamps it: sizes {1024, 512} give 1024, 512, 512.
  if (!pieceSizes_.empty()) wanted = pieceSizes_[std::min(nextPiece_++, pieceSizes_.size() - 1)];
  const std::uint64_t size = std::min<std::uint64_t>(wanted, envelope.size() - offset);

  std::optional<FakeDiravRangeFault> fault;
  if (!faults_.empty()) {
    // One entry is spent per range that gets here, `none` included, so `none` followed by
    // shortBody spoils the second range. Refused requests spend nothing.
    fault = faults_.front();
    faults_.pop_front();
  }
  std::uint64_t first = offset;
  std::uint64_t total = envelope.size();
  std::uint64_t sent = size;
  if (fault == FakeDiravRangeFault::wholeBody) {
    return ScriptedResponse::text(bytesOf(envelope, 0, envelope.size()), 200, "application/octet-stream");
  }
  if (fault == FakeDiravRangeFault::redirect) {
    ScriptedResponse moved = ScriptedResponse::text("Moved.", 302);
    moved.headers.set("Location", "https://" + backend_.hosts().functionsHost + "/elsewhere");
    return moved;
  }
  if (fault == FakeDiravRangeFault::wrongOffset) first = offset + 1;
  // Content-Range names its last byte inclusively: offset 2500 and size 500 give 2500-2999. It is
  // computed after the wrongOffset shift, so that fault moves both ends.
  std::uint64_t last = first + size - 1;
  if (fault == FakeDiravRangeFault::otherTotal) total = envelope.size() + 1;
  // Positions end at total - 1, so with 3000 bytes this announces 2500-3000/3000, while the body
  // keeps its size.
  if (fault == FakeDiravRangeFault::pastEnd) last = total;
  if (fault == FakeDiravRangeFault::longBody) ++sent;
  if (fault == FakeDiravRangeFault::shortBody) --sent;

  // wrongOffset on the final range also comes up one byte short here and is padded below, so its
  // length still matches the header.
  std::string body = bytesOf(envelope, first, sent);
  // A longer body than the envelope holds still gets its extra byte.
  while (body.size() < sent) body.push_back('\0');
  ScriptedResponse response = ScriptedResponse::text("", 206, "application/octet-stream");
  response.headers.set("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) +
                                            "/" + std::to_string(total));
  // Two bytes are needed for two non-empty halves; 5 bytes split into 2 and 3. A one-byte body is
  // sent whole, and the fault is spent all the same.
  if (fault == FakeDiravRangeFault::pausedBody && body.size() >= 2) {
    const std::size_t half = body.size() / 2;
    response.chunks = {body.substr(0, half), body.substr(half)};
    response.holdChunksUntil = kPausedBody;
  } else {
    response.body = std::move(body);
  }
  return response;
}

}  // namespace diro::testing
