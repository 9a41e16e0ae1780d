// The sound server's inventory on recorded pactl output, and stream ownership on a /proc tree.
#include <diro/platform/errors.h>
#include <diro/sound/sound_inventory.h>
#include <diro/sound/sound_owner.h>
#include <diro/testing/temporary_directory.h>

#include "sound_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using platform::Json;
using platform::runUntilComplete;
using testing::FakePactl;
using testing::failureOf;

// Reads the whole file below the directory compiled in as DIRO_SOUND_FIXTURES. A file that cannot
// be opened and an empty file both end as empty text, so one check covers both, and no test can
// pass on an empty recording.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(DIRO_SOUND_FIXTURES) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  if (text.str().empty()) throw std::runtime_error("missing fixture " + name);
  return text.str();
}

// Only the end of the text is stripped. Leading tabs must stay, because the text parser tells
// headers, fields and properties apart by their indentation.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

DiroSoundInventory inventoryOn(const FakePactl& pactl, DiroSoundInventory::OwnerIdentity identity = {}) {
  // An empty std::function would throw when called, so the default is a callable that finds no
  // owner for any stream. Only the ownership test passes a real identity.
  if (!identity) identity = [](const DiroSoundEntry&) -> std::optional<std::string> { return std::nullopt; };
  return DiroSoundInventory("/usr/bin/pactl", pactl.runner(), std::move(identity));
}

TEST(SoundInventoryTextForm, RecordedListingsOfAPactlWithoutJson) {
  FakePactl pactl;
  // Each kind is scripted twice: the JSON call is refused and the plain call returns the recorded
  // text. list() therefore has to try the first form and then recover with the second.
  for (const char* kind : {"sinks", "sink-inputs", "modules"}) {
    pactl.refuse({"--format=json", "list", kind});
    pactl.answer({"list", kind}, trimmed(fixture(std::string("pactl/") + kind + ".txt")));
  }
  DiroSoundInventory inventory = inventoryOn(pactl);

  const DiroSoundEntries sinks = runUntilComplete(inventory.list("sinks"));
  ASSERT_EQ(sinks.size(), 2u);
  // The index is read as a number, while the other plain fields checked here keep their text. That
  // is why owner_module below is "1" and not 1.
  EXPECT_EQ(sinks[0]["index"], 0);
  EXPECT_EQ(sinks[0]["name"], "alsa_output.test");
  EXPECT_EQ(sinks[0]["owner_module"], "1");
  EXPECT_EQ(sinks[1]["name"], "diro_sound_4711_1");
  EXPECT_EQ(sinks[1]["owner_module"], "3");
  EXPECT_EQ(sinks[1]["properties"]["device.ladspa.label"], "diro_sound");
  EXPECT_FALSE(sinks[1]["properties"].contains("pcm")) << "the formats after the block are not properties";

  const DiroSoundEntries inputs = runUntilComplete(inventory.list("sink-inputs"));
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0]["driver"], "module-ladspa-sink.c") << "the filter's own stream into its master";
  // Comparing the whole object also proves that no third property slipped in, which two separate
  // lookups would not show.
  EXPECT_EQ(inputs[0]["properties"], (Json{{"media.name", "LADSPA Stream"}, {"media.role", "filter"}}));
  EXPECT_EQ(inputs[1]["index"], 2);
  EXPECT_EQ(inputs[1]["sink"], "1");
  EXPECT_EQ(inputs[1]["client"], "13");
  EXPECT_EQ(inputs[1]["driver"], "protocol-native.c");
  EXPECT_EQ(inputs[1]["properties"]["media.role"], "music") << "the quotes go";
  EXPECT_EQ(inputs[1]["properties"]["application.process.binary"], "pacat");
  // The count catches both a property line that was lost and a line from outside the block that
  // was taken in.
  EXPECT_EQ(inputs[1]["properties"].size(), 12u);

  const DiroSoundEntries modules = runUntilComplete(inventory.list("modules"));
  ASSERT_EQ(modules.size(), 3u);
  EXPECT_EQ(modules[2]["index"], 3) << "from the header line";
  EXPECT_EQ(modules[2]["name"], "module-ladspa-sink");
  // The argument holds spaces and several equals signs of its own, so the parser must take the
  // rest of the line as one value.
  EXPECT_EQ(modules[2]["argument"],
            "sink_name=diro_sound_4711_1 master=alsa_output.test plugin=/opt/diro/lib/diro_sound.so "
            "label=diro_sound control=528,2 channels=2");
}

TEST(SoundInventoryTextForm, PropertiesEndAtTheFirstLineNotIndentedByTwoTabs) {
  // Traced for stream 7: the role is read, the empty line does not end the block, and the process
  // id after it still counts. The Format line has one tab and ends the block. The filter.apply
  // line then has two tabs but no open block, so it is dropped, while the Sink line is read as an
  // ordinary field again.
  const std::string text =
      "Sink Input #7\n"
      "\tDriver: protocol-native.c\n"
      "\tProperties:\n"
      "\t\tmedia.role = \"music\"\n"
      "\n"
      "\t\tapplication.process.id = \"42\"\n"
      "\tFormat: pcm, format.rate = \"44100\"\n"
      "\t\tfilter.apply = \"echo-cancel\"\n"
      "\tSink: 3\n"
      "Sink Input #8\n"
      "\tClient: 12\n";
  const DiroSoundEntries inputs = DiroSoundInventory::legacyList("sink-inputs", text);
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0]["properties"], (Json{{"media.role", "music"}, {"application.process.id", "42"}}));
  EXPECT_EQ(inputs[0]["sink"], "3");
  EXPECT_EQ(inputs[0]["driver"], "protocol-native.c");
  // The second header starts a fresh entry: nothing of stream 7 is carried over, and a stream
  // without a Properties block gets no empty properties object.
  EXPECT_EQ(inputs[1], (Json{{"index", 8}, {"client", "12"}}));
  // The kind is checked as well as the text. An unknown kind throws instead of giving an empty
  // list that a caller could take for "nothing is playing".
  EXPECT_THROW(DiroSoundInventory::legacyList("sources", text), StateError);
}

TEST(SoundInventoryJsonForm, FallsBackToTextOnAnythingButAnArrayOfObjects) {
  const std::string text = "Sink #4\n\tName: alsa_output.test\n";
  // The four cases are a failing exit status, output that does not parse, an object in place of
  // the array, and an array with one element that is not an object. In the last case the good
  // element {"index":4} is thrown away with the bad one, since a listing is taken whole or not at
  // all.
  for (const auto& [exitCode, output] : std::vector<std::pair<int, std::string>>{
           {1, ""}, {0, "not json"}, {0, "{\"index\":4}"}, {0, "[{\"index\":4}, 5]"}}) {
    FakePactl pactl;
    pactl.answer({"--format=json", "list", "sinks"}, output, exitCode);
    pactl.answer({"list", "sinks"}, text);
    // The temporary inventory lives until the end of the full expression, so it outlasts the task
    // that runUntilComplete drives.
    const DiroSoundEntries sinks = runUntilComplete(inventoryOn(pactl).list("sinks"));
    // The name appears only in the text answer, so finding it here proves where the entry came
    // from.
    EXPECT_EQ(sinks, (DiroSoundEntries{Json{{"index", 4}, {"name", "alsa_output.test"}}})) << output;
  }
  FakePactl decoded;
  decoded.answer({"--format=json", "list", "sinks"}, "[{\"index\":4,\"name\":\"alsa_output.test\",\"owner_module\":1}]");
  const DiroSoundEntries sinks = runUntilComplete(inventoryOn(decoded).list("sinks"));
  EXPECT_EQ(indexText(sinks.at(0), "owner_module"), "1") << "numbers compare as decimal text";
  // One run means that a usable JSON answer is not followed by the plain listing.
  EXPECT_EQ(decoded.runs().size(), 1u);

  FakePactl broken;
  broken.refuse({"--format=json", "list", "sinks"});
  broken.answer({"list", "sinks"}, "", 1);
  // When both forms fail, the caller gets an error and not an empty list.
  EXPECT_EQ(failureOf(inventoryOn(broken).list("sinks")), "Audio command failed");
}

TEST(SoundInventoryModules, RecordedJsonWithoutIndexesTakesThemFromTheShortListingInOrder) {
  FakePactl pactl;
  pactl.answer({"--format=json", "list", "modules"}, trimmed(fixture("pactl/modules.json")));
  // The JSON recording carries no indexes, so modules() needs this second listing and has to join
  // the two by module name and argument.
  pactl.answer({"list", "short", "modules"}, trimmed(fixture("pactl/modules-short.txt")));
  const DiroSoundEntries recorded = runUntilComplete(inventoryOn(pactl).modules());
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0]["index"], 0);
  EXPECT_EQ(recorded[1]["index"], 1);
  // The indexes have a gap: the third module is 3, not 2. Counting positions in the JSON array
  // would name the wrong module.
  EXPECT_EQ(recorded[2]["index"], 3);

  // Two modules with the same name and argument take the two indexes in order; a third has none.
  const Json same = {{"name", "module-null-sink"}, {"argument", "sink_name=a"}};
  FakePactl equal;
  equal.answer({"--format=json", "list", "modules"},
               Json::array({same, same, Json{{"name", "module-null-sink"}}, same}).dump());
  // The first two lines end in a tab after the argument, which must not spoil the match. The third
  // has "x" where the index belongs and offers no index. So the equal modules take 7 and 9, and
  // the last one, though its name and argument match, finds nothing left.
  equal.answer({"list", "short", "modules"},
               "7\tmodule-null-sink\tsink_name=a\t\n9\tmodule-null-sink\tsink_name=a\t\nx\tmodule-null-sink\tsink_name=a");
  const DiroSoundEntries modules = runUntilComplete(inventoryOn(equal).modules());
  EXPECT_EQ(modules[0]["index"], 7);
  EXPECT_EQ(modules[1]["index"], 9);
  EXPECT_FALSE(modules[2].contains("index")) << "no argument matches no candidate";
  EXPECT_FALSE(modules[3].contains("index"));
}

TEST(SoundInventoryPhysical, OnlyAListedAlsaOutputWithASafeNameIsThePhysicalDefault) {
  // The sinks with a space or a quote are listed and have the ALSA prefix, so only their
  // characters can rule them out. The unlisted name in the table below is the reverse: well
  // formed, but absent from this list.
  const DiroSoundEntries sinks{Json{{"index", 0}, {"name", "alsa_output.test"}},
                               Json{{"index", 1}, {"name", "bluez_sink.00_11.a2dp_sink"}},
                               Json{{"index", 2}, {"name", "diro_sound_4711_1"}},
                               Json{{"index", 3}, {"name", "alsa_output.two words"}},
                               Json{{"index", 4}, {"name", "alsa_output.quote\"d"}}};
  const struct {
    std::string defaultSink;
    bool physical;
  } cases[] = {{"alsa_output.test", true},
               {"bluez_sink.00_11.a2dp_sink", false},
               {"diro_sound_4711_1", false},
               {"alsa_output.two words", false},
               {"alsa_output.quote\"d", false},
               {"alsa_output.unlisted", false}};
  for (const auto& c : cases) {
    FakePactl pactl;
    pactl.answer({"get-default-sink"}, c.defaultSink);
    // failureOf gives the message of a failed task and an empty string for one that succeeds, so
    // one comparison serves both outcomes.
    const std::string failure = failureOf(inventoryOn(pactl).physical(sinks));
    EXPECT_EQ(failure, c.physical ? "" : "Physical default output required") << c.defaultSink;
  }
}

TEST(SoundInventoryEligibility, OnlyNativeStreamsOutsideCallsAndFilters) {
  const Json music = {{"driver", "protocol-native.c"}, {"properties", {{"media.role", "music"}}}};
  // Both helpers change a copy, so each case differs from the eligible music stream in one place.
  // This one replaces a whole top-level field; the next changes a single property and keeps the
  // others.
  auto with = [&music](const std::string& key, Json value) {
    Json changed = music;
    changed[key] = std::move(value);
    return changed;
  };
  auto withProperty = [&music](const std::string& key, Json value) {
    Json changed = music;
    changed["properties"][key] = std::move(value);
    return changed;
  };
  EXPECT_TRUE(DiroSoundInventory::eligible(music));
  EXPECT_TRUE(DiroSoundInventory::eligible(with("properties", Json::object()))) << "no role is not a call";
  EXPECT_FALSE(DiroSoundInventory::eligible(with("driver", "module-loopback.c")));
  // A missing properties object is refused, although an empty one passes above: without the
  // object, nothing can be said about the role.
  EXPECT_FALSE(DiroSoundInventory::eligible(Json{{"driver", "protocol-native.c"}}));
  EXPECT_FALSE(DiroSoundInventory::eligible(withProperty("media.role", "phone")));
  EXPECT_FALSE(DiroSoundInventory::eligible(withProperty("media.role", "communication")));
  // The role is still "music" here, so the filter.apply property is enough by itself to exclude a
  // stream.
  EXPECT_FALSE(DiroSoundInventory::eligible(withProperty("filter.apply", "echo-cancel")));
}

// A /proc tree: <pid>/stat with the parent at field 4 and the start time at field 22.
class ProcFixture {
 public:
  // Writes only this process's own directory. A parent may be named without existing in the tree,
  // as process 1 is in the test below.
  void process(int pid, int parent, long long startTime, const std::string& command = "app") {
    std::filesystem::create_directories(root_.path() / std::to_string(pid));
    std::ofstream(root_.path() / std::to_string(pid) / "stat") << statText(pid, parent, startTime, command);
  }
  static std::string statText(int pid, int parent, long long startTime, const std::string& command) {
    std::string text = std::to_string(pid) + " (" + command + ") S " + std::to_string(parent);
    // The text so far holds fields 1 to 4: id, command, state and parent. The loop adds 17 zeros
    // for fields 5 to 21, which puts the start time at field 22.
    for (int field = 5; field < 22; ++field) text += " 0";
    return text + " " + std::to_string(startTime) + " 0 0\n";
  }
  const std::filesystem::path& root() const { return root_.path(); }

 private:
  diro::testing::TemporaryDirectory root_{"diro-proc"};
};

// An empty role or application id leaves the property out altogether, so a test can tell "no role"
// from a role with another value. The process id is stored as decimal text.
Json stream(int pid, const std::string& role, const std::string& binary, const std::string& applicationId = "") {
  Json properties = {{"application.process.id", std::to_string(pid)}, {"application.process.binary", binary}};
  if (!role.empty()) properties["media.role"] = role;
  if (!applicationId.empty()) properties["application.id"] = applicationId;
  return Json{{"index", 3}, {"client", "9"}, {"driver", "protocol-native.c"}, {"properties", properties}};
}

TEST(SoundOwner, OwnershipTableOnAProcFixture) {
  constexpr int app = 1000;
  ProcFixture proc;
  // The space in the command name matters: splitting the line at blanks would shift each later
  // field by one, and the parent and start time would be misread.
  proc.process(app, 900, 5000, "orvonix os");
  proc.process(900, 1, 10);
  proc.process(1001, app, 5100, "paplay");
  // The shell stands between the application and process 1002, so ownership must follow the
  // parents over more than one step.
  proc.process(1003, app, 5200, "sh");
  proc.process(1002, 1003, 5300, "ffplay");
  proc.process(2001, 1, 20);
  proc.process(2002, 2001, 6000, "ffplay");
  proc.process(1004, app, 5400, "ffplay");
  // Processes 3001 and 3002 are each other's parent. A walk up from 3003 never meets the
  // application or a root, so it must notice the loop or be bounded to end at all.
  proc.process(3001, 3002, 1, "loop");
  proc.process(3002, 3001, 1, "loop");
  proc.process(3003, 3001, 7000, "ffplay");
  int reusedReads = 0;
  DiroSoundOwner owner(app, {.procRoot = proc.root(), .readFile = [&](const std::filesystem::path& path) {
                               // The path is compared first, so the counter rises only for process
                               // 1004. Its first reading gives the start time 5400 from the tree
                               // and later ones give 9999; the readings disagree, and the stream
                               // gets no identity.
                               if (path == proc.root() / "1004" / "stat" && ++reusedReads > 1) {
                                 // Between the two readings the process ended and its id was reused.
                                 return ProcFixture::statText(1004, app, 9999, "ffplay");
                               }
                               std::ifstream in(path);
                               // Throws for a process that has no stat file, such as 4242. The
                               // owner has to turn this into "no identity" and not let it escape.
                               if (!in) throw std::runtime_error("gone");
                               std::ostringstream text;
                               text << in.rdbuf();
                               return text.str();
                             }});
  // The application id of an OS sound ends in the process id of the instance that plays it. The
  // same prefix with ".77" belongs to another instance and is refused.
  const std::string osSoundId = std::string(diroAudioApplicationId()) + ".1000";
  const struct {
    const char* what;
    Json sinkInput;
    std::optional<std::string> identity;
  } cases[] = {
      {"own stream", stream(app, "music", "orvonix-os"), "1000:5000"},
      {"own stream of another role", stream(app, "accessibility", "orvonix-os"), std::nullopt},
      {"own stream as a call", stream(app, "phone", "orvonix-os"), std::nullopt},
      {"own stream in communication", stream(app, "communication", "orvonix-os"), std::nullopt},
      {"OS sound paplay", stream(1001, "event", "paplay", osSoundId), "1001:5100"},
      {"OS sound paplay run as pacat", stream(1001, "event", "pacat", osSoundId), "1001:5100"},
      {"paplay of another instance", stream(1001, "event", "paplay", std::string(diroAudioApplicationId()) + ".77"),
       std::nullopt},
      {"paplay as music", stream(1001, "music", "paplay", osSoundId), std::nullopt},
      {"ffplay grandchild", stream(1002, "", "ffplay"), "1002:5300"},
      {"foreign ffplay", stream(2002, "", "ffplay"), std::nullopt},
      {"reused process id", stream(1004, "", "ffplay"), std::nullopt},
      {"ffplay as a call", stream(1002, "phone", "ffplay"), std::nullopt},
      {"ancestry loop", stream(3003, "", "ffplay"), std::nullopt},
      {"ended process", stream(4242, "", "ffplay"), std::nullopt},
      {"other binary", stream(1002, "", "mpv"), std::nullopt},
      {"process id 1", stream(1, "", "ffplay"), std::nullopt},
      {"no properties", Json{{"index", 3}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(owner.identity(c.sinkInput), c.identity) << c.what;

  FakePactl pactl;
  DiroSoundInventory inventory = inventoryOn(pactl, [&owner](const DiroSoundEntry& input) { return owner.identity(input); });
  // The id joins the stream index 3, the client 9 and the owner's identity 1000:5000. With the
  // start time in it, a reused process id does not give the same stream id.
  EXPECT_EQ(inventory.id(stream(app, "music", "orvonix-os")), "3:9:1000:5000");
  // Without an owner there is no id at all, not a shorter one.
  EXPECT_EQ(inventory.id(stream(2002, "", "ffplay")), std::nullopt);
}

}  // namespace
}  // namespace diro::sound
