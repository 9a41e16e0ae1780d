/*
 * Pins down the journal's bytes on disk and the rules for reading them back. A hand-written
 * fixture with one reservation is compared with what Provision and Reserve write, then given to
 * Open intact, damaged, or replaced by images put together from headers and frames. Other tests
 * call the checksum, framing and binding codec directly, without a file. Nearly everything starts
 * from the same identity and the same binding, so a change to either, or to the format, also means
 * changing the fixture and the fixed offsets and sizes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "broker_test_support.h"
#include "journal_format.h"
#include "ostrel/core/broker_journal.h"

namespace {

namespace fmt = ostrel::core::journal_format;
using broker_test::PrivateScratch;
using ostrel::core::BrokerJournal;
using ostrel::core::JournalBinding;

const std::string kIdentity = std::string("0123456789abcdef0123456789abcdef") +
                              "0123456789abcdef0123456789abcdef";

// The hand-written fixture: hexadecimal byte pairs, '#' starts a comment.
std::string FixtureBytes() {
  // A missing fixture file gives an empty string, which the size check in the byte-for-byte test
  // reports.
  std::ifstream in(std::string(KERNEL_BROKER_FIXTURE_DIR) + "/journal_one_reservation.hex");
  std::string bytes;
  std::string line;
  while (std::getline(in, line)) {
    // Without a '#', find returns npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream pairs(line);
    std::string pair;
    while (pairs >> pair) bytes.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
  }
  return bytes;
}

// The binding the fixture holds.
JournalBinding FixtureBinding() {
  JournalBinding binding;
  binding.kind = 1;
  // Slot 0 is the broker id that revocations name, 6 the request id and 7 the challenge. Slot 9
  // stays empty for this kind, and the tests below change slots by these indexes.
  binding.texts = {"broker-a",         "i1", "i2", "i3", "i4", "i5", "req-1",
                   std::string(64, 'c'), std::string(64, 'd'), "",
                   std::string(64, 'e'), std::string(64, 'f')};
  binding.sequence = 1;
  // The revocation cases depend on this 2: a floor of 2 for broker-a is just enough to refuse the
  // binding.
  binding.generation = 2;
  return binding;
}

TEST(JournalChecksum, IsTheStandardCrc32) {
  // This is the usual check value for CRC-32 over the nine digits; it catches a wrong polynomial,
  // bit order or final inversion.
  EXPECT_EQ(fmt::Checksum("123456789"), 0xCBF43926u);
  EXPECT_EQ(fmt::Checksum(""), 0u);
}

TEST(JournalFormat, WritesHeaderAndFrameByteForByte) {
  const std::string fixture = FixtureBytes();
  // 429 is the 88-byte header plus a 341-byte frame: two 4-byte lengths, a 4-byte CRC and a
  // 329-byte payload. The payload is one kind byte, an 8-byte stamp and the 320-byte binding.
  ASSERT_EQ(fixture.size(), 429u);
  PrivateScratch scratch;
  const std::string directory = scratch.MakeDirectory("journal");
  ASSERT_TRUE(BrokerJournal::Provision(directory, kIdentity));
  EXPECT_EQ(broker_test::ReadFileBytes(directory + "/journal"), fixture.substr(0, 88));
  {
    // The block closes the journal before the file is compared. The stamp 5 is part of the
    // fixture's bytes, so another value would not match.
    auto journal = BrokerJournal::Open(directory, kIdentity);
    ASSERT_TRUE(journal);
    ASSERT_TRUE(journal->Reserve(FixtureBinding(), 5));
  }
  EXPECT_EQ(broker_test::ReadFileBytes(directory + "/journal"), fixture);
}

TEST(JournalFormat, OpensTheFixtureAndKnowsItsEntry) {
  PrivateScratch scratch;
  const std::string directory = scratch.MakeDirectory("journal");
  broker_test::WriteFileBytes(directory + "/journal", FixtureBytes());
  auto journal = BrokerJournal::Open(directory, kIdentity);
  ASSERT_TRUE(journal);
  EXPECT_TRUE(journal->Available());
  EXPECT_FALSE(journal->HasRecovery());
  // The entry was read back, so the request id and the challenge are taken...
  JournalBinding again = FixtureBinding();
  // A new challenge leaves the request id as the clash.
  again.texts[7] = std::string(64, '9');
  EXPECT_FALSE(journal->Reserve(again, 6));
  JournalBinding other = FixtureBinding();
  // Now the other way round: the request id is new and the challenge is the one already used.
  other.texts[6] = "req-2";
  EXPECT_FALSE(journal->Reserve(other, 6));
  // ...and a stamp below the last one is refused.
  other.texts[7] = std::string(64, '9');
  EXPECT_FALSE(journal->Reserve(other, 4));
  // Same binding as the line before, so the stamp alone made the difference, and an equal stamp is
  // allowed. It also shows that the refused attempts at 6 did not move the last stamp up, or 5
  // would be too low.
  EXPECT_TRUE(journal->Reserve(other, 5));
}

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct Damage {
  const char* name;
  std::function<void(std::string&)> apply;
};

class DamagedJournal : public testing::TestWithParam<Damage> {};

TEST_P(DamagedJournal, IsRefusedAsAWhole) {
  std::string bytes = FixtureBytes();
  // The edits rely on the offsets listed below. For example, index 424 is the last CRC byte, 200
  // cuts the payload short, and 300 changes a payload byte while both lengths still agree.
  GetParam().apply(bytes);
  PrivateScratch scratch;
  const std::string directory = scratch.MakeDirectory("journal");
  broker_test::WriteFileBytes(directory + "/journal", bytes);
  // The header is intact in most cases, yet Open must return nothing: a good beginning is not
  // salvaged from a damaged file.
  EXPECT_FALSE(BrokerJournal::Open(directory, kIdentity));
}

// Offsets into the 429-byte fixture: header 0..87, leading length 88..91, payload 92..420,
// CRC 421..424, trailing length 425..428.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedJournal,
    testing::Values(
        Damage{"truncated_last_frame", [](std::string& b) { b.pop_back(); }},
        Damage{"truncated_inside_payload", [](std::string& b) { b.resize(200); }},
        Damage{"crc_bit_flipped", [](std::string& b) { b[424] ^= 0x01; }},
        Damage{"payload_bit_flipped", [](std::string& b) { b[300] ^= 0x10; }},
        Damage{"trailing_length_differs", [](std::string& b) { b[428] ^= 0x01; }},
        Damage{"leading_length_differs", [](std::string& b) { b[91] ^= 0x01; }},
        Damage{"bytes_after_last_frame", [](std::string& b) { b.push_back('\0'); }},
        Damage{"empty_file", [](std::string& b) { b.clear(); }},
        Damage{"other_identity", [](std::string& b) { b[23] = 'f'; }},
        Damage{"magic_line_changed", [](std::string& b) { b[21] = '2'; }}),
    [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

// Replaying a file applies every record under the same rules as writing it: a frame that is
// well formed but whose record is short, unknown or not acceptable in the state built so far
// refuses the whole file.
std::string Reserve(std::uint64_t stamp) {
  // Builds only the payload, not a journal entry; the test adds the header and the frame around
  // it.
  return fmt::Payload(fmt::kReserve, stamp, fmt::Encode(FixtureBinding()));
}

std::string RevokeBody(const std::string& broker_id, std::uint64_t generation) {
  std::string body;
  fmt::Text(body, broker_id);
  fmt::Number(body, generation);
  return body;
}

struct ReplayCase {
  const char* name;
  std::vector<std::string> payloads;
  bool opens;
};

class JournalReplay : public testing::TestWithParam<ReplayCase> {};

TEST_P(JournalReplay, AppliesEveryRecordOrRefusesTheFile) {
  std::string image = fmt::Header(kIdentity);
  // Frame adds matching lengths and a CRC, so a refusal here comes from the record itself or its
  // place in the sequence.
  for (const std::string& payload : GetParam().payloads) image += fmt::Frame(payload);
  PrivateScratch scratch;
  const std::string directory = scratch.MakeDirectory("journal");
  broker_test::WriteFileBytes(directory + "/journal", image);
  EXPECT_EQ(BrokerJournal::Open(directory, kIdentity) != nullptr, GetParam().opens);
}

// The same bytes that Reserve() puts in its payload, so the later records name exactly the entry
// it creates.
const std::string kBinding = fmt::Encode(FixtureBinding());

// The fixture's generation is 2. Revoking broker-a up to 2 therefore refuses it, since a
// generation must be above the floor, while the same floor for broker-b does not touch it. A
// second revoke at 3 fails because a floor must rise. Stamps may repeat, as in 5 and 5, but not
// fall from 5 to 4. An entry is consumed once, after its reservation, and one of kind 1 cannot go
// on to applying.
INSTANTIATE_TEST_SUITE_P(
    Records, JournalReplay,
    testing::Values(
        ReplayCase{"reserve_then_consume", {Reserve(5), fmt::Payload(fmt::kConsume, 5, kBinding)}, true},
        ReplayCase{"payload_of_1_byte", {std::string(1, '\x01')}, false},
        ReplayCase{"payload_of_8_bytes", {std::string(8, '\x01')}, false},
        ReplayCase{"record_kind_0", {fmt::Payload(0, 5, kBinding)}, false},
        ReplayCase{"record_kind_8", {fmt::Payload(8, 5, kBinding)}, false},
        ReplayCase{"binding_with_a_byte_left_over", {fmt::Payload(fmt::kReserve, 5, kBinding + "x")}, false},
        ReplayCase{"consume_without_reserve", {fmt::Payload(fmt::kConsume, 5, kBinding)}, false},
        ReplayCase{"consumed_twice",
                   {Reserve(5), fmt::Payload(fmt::kConsume, 5, kBinding), fmt::Payload(fmt::kConsume, 5, kBinding)},
                   false},
        ReplayCase{"peer_entry_applying",
                   {Reserve(5), fmt::Payload(fmt::kConsume, 5, kBinding), fmt::Payload(fmt::kApplying, 5, kBinding)},
                   false},
        ReplayCase{"stamp_going_back", {Reserve(5), fmt::Payload(fmt::kConsume, 4, kBinding)}, false},
        ReplayCase{"reserved_twice", {Reserve(5), Reserve(6)}, false},
        ReplayCase{"revoke_without_body", {fmt::Payload(fmt::kRevoke, 5, "")}, false},
        ReplayCase{"revoke_of_generation_0", {fmt::Payload(fmt::kRevoke, 5, RevokeBody("broker-a", 0))}, false},
        ReplayCase{"revoke_with_a_byte_left_over",
                   {fmt::Payload(fmt::kRevoke, 5, RevokeBody("broker-a", 1) + "x")}, false},
        ReplayCase{"revoke_not_above_the_floor",
                   {fmt::Payload(fmt::kRevoke, 5, RevokeBody("broker-a", 3)),
                    fmt::Payload(fmt::kRevoke, 5, RevokeBody("broker-a", 3))},
                   false},
        ReplayCase{"reserve_at_the_floor", {fmt::Payload(fmt::kRevoke, 5, RevokeBody("broker-a", 2)), Reserve(5)}, false},
        ReplayCase{"reserve_above_another_floor",
                   {fmt::Payload(fmt::kRevoke, 5, RevokeBody("broker-b", 2)), Reserve(5)}, true}),
    [](const testing::TestParamInfo<ReplayCase>& info) { return info.param.name; });

TEST(JournalFormat, HeaderAloneIsAnEmptyJournal) {
  PrivateScratch scratch;
  const std::string directory = scratch.MakeDirectory("journal");
  // The first 88 bytes are what Provision writes. A file of no bytes at all is refused, as the
  // damage cases show.
  broker_test::WriteFileBytes(directory + "/journal", FixtureBytes().substr(0, 88));
  EXPECT_TRUE(BrokerJournal::Open(directory, kIdentity));
}

// Wraps `payload` in a well-formed frame after a valid header.
bool ImageAccepted(const std::string& payload) {
  const std::string image = fmt::Header(kIdentity) + fmt::Frame(payload);
  // The callback accepts every payload, so the answer depends on the framing alone and the bytes
  // need not form a real record.
  return fmt::ReadImage(image, kIdentity, [](std::string_view) { return true; });
}

TEST(JournalFormat, FrameLengthsOutsideOneTo4096AreRefused) {
  EXPECT_FALSE(ImageAccepted(""));
  // The upper limit is inclusive: 4096 passes and 4097 does not.
  EXPECT_TRUE(ImageAccepted(std::string(4096, 'x')));
  EXPECT_FALSE(ImageAccepted(std::string(4097, 'x')));
}

struct BindingCase {
  const char* name;
  std::function<void(JournalBinding&)> change;
  bool valid;
};

class JournalBindingRules : public testing::TestWithParam<BindingCase> {};

TEST_P(JournalBindingRules, DecodeAcceptsOnlyValidBindings) {
  JournalBinding binding = FixtureBinding();
  GetParam().change(binding);
  EXPECT_EQ(fmt::Valid(binding), GetParam().valid);
  // Encode writes invalid bindings too, which is how the test gets bad bytes to feed to Decode.
  // Decode must therefore apply the same rules as Valid.
  const std::string encoded = fmt::Encode(binding);
  std::size_t pos = 0;
  const auto decoded = fmt::Decode(encoded, pos);
  EXPECT_EQ(decoded.has_value(), GetParam().valid);
  if (decoded) {
    EXPECT_EQ(*decoded, binding);
    // Decode moves the position to the end of what it read; callers use that to notice bytes left
    // over.
    EXPECT_EQ(pos, encoded.size());
    // The 41 is one kind byte, twelve 2-byte text lengths and two 8-byte numbers. The texts add 8,
    // 10, 5 and 256 bytes, 320 in all. An empty text 9 still takes its two length bytes; a filled
    // one brings the size to 384.
    EXPECT_EQ(encoded.size(), 41 + 8 + 5 * 2 + 5 + 4 * 64u + (binding.kind == 3 ? 64 : 0));
  }
}

// Kinds 1 to 3 are valid. Text 9 goes with kind 3 only: it is required there and refused for the
// peer binding.
INSTANTIATE_TEST_SUITE_P(
    Rules, JournalBindingRules,
    testing::Values(
        BindingCase{"as_written", [](JournalBinding&) {}, true},
        BindingCase{"kind_0", [](JournalBinding& b) { b.kind = 0; }, false},
        BindingCase{"kind_2", [](JournalBinding& b) { b.kind = 2; }, true},
        BindingCase{"kind_4", [](JournalBinding& b) { b.kind = 4; }, false},
        BindingCase{"peer_with_text_9",
                    [](JournalBinding& b) { b.texts[9] = std::string(64, 'a'); }, false},
        BindingCase{"install_with_text_9",
                    [](JournalBinding& b) {
                      // Both changes are needed together, since the neighbouring cases show that
                      // either one alone is refused.
                      b.kind = 3;
                      b.texts[9] = std::string(64, 'a');
                    },
                    true},
        BindingCase{"install_without_text_9", [](JournalBinding& b) { b.kind = 3; }, false},
        BindingCase{"sequence_0", [](JournalBinding& b) { b.sequence = 0; }, false},
        BindingCase{"generation_0", [](JournalBinding& b) { b.generation = 0; }, false},
        BindingCase{"upper_case_digest", [](JournalBinding& b) { b.texts[8][10] = 'D'; }, false},
        BindingCase{"empty_identifier", [](JournalBinding& b) { b.texts[2].clear(); }, false},
        BindingCase{"identifier_with_slash", [](JournalBinding& b) { b.texts[2] = "a/b"; }, false}),
    [](const testing::TestParamInfo<BindingCase>& info) { return info.param.name; });

TEST(JournalFormat, DecodeRefusesATextLengthOf129EvenWhenTheBytesArePresent) {
  JournalBinding binding = FixtureBinding();
  std::string encoded = fmt::Encode(binding);
  // Text 0 ("broker-a") starts right after the kind byte; claim 129 bytes and supply them.
  encoded[1] = 0;
  // The length is stored high byte first, so 0 and 129 read as 129. The extra 200 bytes rule out a
  // refusal for lack of input.
  encoded[2] = static_cast<char>(129);
  encoded.append(200, 'a');
  std::size_t pos = 0;
  EXPECT_FALSE(fmt::Decode(encoded, pos));
  // A refused decode leaves the caller's position where it was.
  EXPECT_EQ(pos, 0u);
}

TEST(JournalFormat, DecodeRefusesInputThatEndsEarly) {
  const std::string encoded = fmt::Encode(FixtureBinding());
  // The cuts leave nothing, the kind byte alone, a text broken off after "br", and 319 of the 320
  // bytes.
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{5}, encoded.size() - 1}) {
    std::size_t pos = 0;
    EXPECT_FALSE(fmt::Decode(std::string_view(encoded).substr(0, cut), pos)) << cut;
  }
}

}  // namespace
