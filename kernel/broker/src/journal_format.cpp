#include "journal_format.h"

#include <zlib.h>

#include "broker_text_rules.h"

namespace ostrel::core::journal_format {

std::uint32_t Checksum(std::string_view bytes) noexcept {
  const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
  return static_cast<std::uint32_t>(crc32_z(crc32_z(0L, Z_NULL, 0), data, bytes.size()));
}

void Number32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void Number(std::string& out, std::uint64_t value) {
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

namespace {

bool ReadBigEndian(std::string_view in, std::size_t& pos, std::size_t width,
                   std::uint64_t& value) noexcept {
  if (pos > in.size() || in.size() - pos < width) return false;
  std::uint64_t result = 0;
  for (std::size_t i = 0; i < width; ++i) {
    result = (result << 8) | static_cast<unsigned char>(in[pos + i]);
  }
  pos += width;
  value = result;
  return true;
}

}  // namespace

bool ReadNumber32(std::string_view in, std::size_t& pos, std::uint32_t& value) noexcept {
  std::uint64_t wide = 0;
  if (!ReadBigEndian(in, pos, 4, wide)) return false;
  value = static_cast<std::uint32_t>(wide);
  return true;
}

bool ReadNumber(std::string_view in, std::size_t& pos, std::uint64_t& value) noexcept {
  return ReadBigEndian(in, pos, 8, value);
}

void Text(std::string& out, std::string_view text) {
  const auto length = static_cast<std::uint16_t>(text.size());
  out.push_back(static_cast<char>(length >> 8));
  out.push_back(static_cast<char>(length & 0xFF));
  out.append(text.substr(0, length));
}

bool ReadText(std::string_view in, std::size_t& pos, std::string& text) {
  std::uint64_t length = 0;
  if (!ReadBigEndian(in, pos, 2, length)) return false;
  if (length > kMaxTextSize || in.size() - pos < length) return false;
  text.assign(in.substr(pos, length));
  pos += length;
  return true;
}

bool Id(std::string_view text) noexcept { return detail::IsIdentifier(text); }

bool Digest(std::string_view text) noexcept { return detail::IsDigest(text); }

bool Valid(const JournalBinding& binding) noexcept {
  if (binding.kind < kPeerOperation0 || binding.kind > kUpdateInstall) return false;
  for (std::size_t i = 0; i <= JournalBinding::kRequestIdText; ++i) {
    if (!Id(binding.texts[i])) return false;
  }
  for (const std::size_t i : {std::size_t{7}, std::size_t{8}, std::size_t{10}, std::size_t{11}}) {
    if (!Digest(binding.texts[i])) return false;
  }
  const std::string& text_9 = binding.texts[9];
  if (binding.kind == kUpdateInstall ? !Digest(text_9) : !text_9.empty()) return false;
  return binding.sequence != 0 && binding.generation != 0;
}

std::string Encode(const JournalBinding& binding) {
  std::string out;
  out.push_back(static_cast<char>(binding.kind));
  for (const std::string& text : binding.texts) Text(out, text);
  Number(out, binding.sequence);
  Number(out, binding.generation);
  return out;
}

std::optional<JournalBinding> Decode(std::string_view in, std::size_t& pos) {
  std::size_t cursor = pos;
  if (cursor >= in.size()) return std::nullopt;
  JournalBinding binding;
  binding.kind = static_cast<std::uint8_t>(in[cursor++]);
  for (std::string& text : binding.texts) {
    if (!ReadText(in, cursor, text)) return std::nullopt;
  }
  if (!ReadNumber(in, cursor, binding.sequence) || !ReadNumber(in, cursor, binding.generation)) {
    return std::nullopt;
  }
  if (!Valid(binding)) return std::nullopt;
  pos = cursor;
  return binding;
}

std::string Header(std::string_view identity) {
  std::string header(kMagicLine);
  header.append(identity);
  header.push_back('\n');
  return header;
}

std::string Payload(std::uint8_t kind, std::uint64_t stamp, std::string_view body) {
  std::string payload;
  payload.reserve(kPayloadHeaderSize + body.size());
  payload.push_back(static_cast<char>(kind));
  Number(payload, stamp);
  payload.append(body);
  return payload;
}

std::string Frame(std::string_view payload) {
  const auto length = static_cast<std::uint32_t>(payload.size());
  std::string frame;
  frame.reserve(kFrameOverhead + payload.size());
  Number32(frame, length);
  frame.append(payload);
  Number32(frame, Checksum(payload));
  Number32(frame, length);
  return frame;
}

// Fail-closed by design: a file whose last frame is torn (a write cut short by a crash) or
// damaged is refused as a whole, never truncated back to the last good frame or repaired. The
// lost tail may be exactly the record that keeps a grant from being used twice (a consume, or
// an install marked as applying), and a torn tail looks the same as tampering or a failing
// medium. Dropping it silently could turn a spent grant back into a usable one, so the broker
// instead stays without a journal (and refuses all work) until someone looks at the file.
bool ReadImage(std::string_view image, std::string_view identity,
               const std::function<bool(std::string_view payload)>& apply) {
  if (image.empty() || image.size() > kMaxFileSize) return false;
  if (!Digest(identity)) return false;
  const std::string header = Header(identity);
  if (image.size() < header.size() || image.substr(0, header.size()) != header) return false;
  std::size_t pos = header.size();
  while (pos < image.size()) {
    std::uint32_t length = 0;
    if (!ReadNumber32(image, pos, length)) return false;
    if (length < 1 || length > kMaxPayloadSize) return false;
    if (image.size() - pos < length) return false;
    const std::string_view payload = image.substr(pos, length);
    pos += length;
    std::uint32_t checksum = 0;
    if (!ReadNumber32(image, pos, checksum) || checksum != Checksum(payload)) return false;
    std::uint32_t trailing = 0;
    if (!ReadNumber32(image, pos, trailing) || trailing != length) return false;
    if (!apply(payload)) return false;
  }
  return true;
}

}  // namespace ostrel::core::journal_format
