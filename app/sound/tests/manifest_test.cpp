/*
 * Checks how a sound manifest is parsed, which mistakes are refused with which message, and which
 * assets each theme plays for an event. A generated valid package is the start: a test copies it,
 * changes its JSON or files, prints the manifest, may edit the text as well, and parses that
 * together with the list of installed files. The playback tests read the unchanged packages
 * instead, since versions 1 and 2 choose their sounds differently. The last test covers the path
 * rule on its own.
 */
#include <diro/platform/errors.h>
#include <diro/sound/os_sound_manifest.h>
#include <diro/testing/generated_sound_package.h>

#include <gtest/gtest.h>

#include <functional>

namespace diro::sound {
namespace {

using testing::GeneratedSoundPackage;
using E = DiroOsSoundEvent;
using T = DiroOsSoundTheme;

// Each package is generated once, on first use, and shared by the tests; it is const, so a test
// that changes something works on a copy. Any version but 1 gives the version 2 package.
const GeneratedSoundPackage& generated(int version) {
  static const GeneratedSoundPackage v1(1);
  static const GeneratedSoundPackage v2(2);
  return version == 1 ? v1 : v2;
}

// Replaces the one occurrence of `anchor` in `text`.
void replaceOnce(std::string& text, const std::string& anchor, const std::string& replacement) {
  const std::size_t at = text.find(anchor);
  // ASSERT returns from this function at once, which is why it is void: the test is marked as
  // failed and the text stays as it was.
  ASSERT_NE(at, std::string::npos) << anchor;
  text.replace(at, anchor.size(), replacement);
}

// The reference points into the package's manifest, so what the callers add or erase changes the
// package itself.
platform::OrderedJson& variations(GeneratedSoundPackage& package, T theme, E event) {
  return package.manifest["themes"][std::string(themeId(theme))][std::string(wireName(event))];
}

// One more variation for `event` in `theme`, with its file installed.
void addVariation(GeneratedSoundPackage& package, T theme, E event) {
  platform::OrderedJson& list = variations(package, theme, event);
  // A copy of the first variation with only the path changed keeps the digest, byte count,
  // duration and gain valid, so the number of variations is what the parser has to object to.
  platform::OrderedJson extra = list.at(0);
  extra["path"] = GeneratedSoundPackage::variationPath(theme, event, list.size());
  package.themeFiles[extra["path"].get<std::string>()] = "extra";
  list.push_back(extra);
}

void dropVariation(GeneratedSoundPackage& package, T theme, E event) {
  // Entry and file go together, as a file left behind would be an orphan, an error of its own. The
  // path is read from the entry, so the file is erased first.
  platform::OrderedJson& list = variations(package, theme, event);
  package.themeFiles.erase(list.back()["path"].get<std::string>());
  list.erase(list.size() - 1);
}

// One case of the table below. `adjust` changes the JSON and the files before the manifest is
// printed; `editText` changes the printed text, for mistakes a JSON tree cannot hold, such as a
// repeated key or a trailing comma.
struct Mutation {
  std::string what;
  // Chooses the generated package to start from, and is also the version an accepted library must
  // report.
  int version;
  std::function<void(GeneratedSoundPackage&)> adjust;
  std::function<void(std::string&)> editText;
  // Empty: the manifest is accepted.
  std::string message;
};

std::function<void(GeneratedSoundPackage&)> setField(T theme, E event, std::size_t index, std::string key,
                                                     platform::OrderedJson value) {
  // Captured by value, because the closure runs long after setField has returned.
  return [=](GeneratedSoundPackage& package) { package.variation(theme, event, index)[key] = value; };
}

TEST(OsSoundManifest, EachMutationGivesItsMessage) {
  const std::string coverage = "Variation coverage is invalid for ";
  const std::vector<Mutation> mutations = {
      {"the generated package", 1, {}, {}, ""},
      {"the generated version 2 package", 2, {}, {}, ""},
      // The second "primary_press" comes before the version error a decoder would reach first.
      {"an event named twice", 1, [](auto& p) { p.manifest["version"] = 3; },
       [](std::string& text) {
         // The new key goes in first, which makes the generated "primary_press" further on the
         // repeated one.
         replaceOnce(text, "\"events\": {", "\"events\": {\"primary_press\": {\"channel\": \"alarm\"},");
       },
       "Duplicate JSON key: primary_press"},
      {"a key written with an escape", 1, {},
       [](std::string& text) { replaceOnce(text, "\"events\": {", "\"events\": {\"primary\\u005fpress\": 1,"); },
       "Duplicate JSON key: primary_press"},
      {"a trailing comma in an array", 1, {},
       [](std::string& text) { replaceOnce(text, "\"maximumBytes\"", "\"extra\": [1, 2,], \"maximumBytes\""); },
       "Invalid JSON value"},
      {"a trailing comma in an object", 1, {},
       [](std::string& text) { replaceOnce(text, "\"maximumBytes\"", "\"extra\": {\"a\": 1,}, \"maximumBytes\""); },
       "JSON object key must be a string"},
      {"a misspelt literal", 1, {},
       [](std::string& text) { replaceOnce(text, "\"maximumBytes\"", "\"extra\": tru, \"maximumBytes\""); },
       "Invalid JSON literal"},
      {"a control byte in a string", 1, {},
       [](std::string& text) { replaceOnce(text, "\"wav\"", "\"w\tav\""); }, "JSON string contains a control byte"},
      {"an unterminated string", 1, {}, [](std::string& text) { text = "{\"version"; }, "JSON string is unterminated"},
      {"a backslash at the end", 1, {}, [](std::string& text) { text = "{\"version\\"; }, "JSON escape is incomplete"},
      {"a missing colon", 1, {}, [](std::string& text) { replaceOnce(text, "\"version\":", "\"version\""); },
       "Invalid JSON structure"},
      {"text after the manifest", 1, {}, [](std::string& text) { text += " {}"; },
       "Unexpected data after OS sound manifest"},
      {"an empty text", 1, {}, [](std::string& text) { text = "  "; }, "Unexpected end of OS sound manifest"},
      {"version 3", 1, [](auto& p) { p.manifest["version"] = 3; }, {}, "OS sound manifest version must be 1 or 2"},
      {"version 1.0", 1, [](auto& p) { p.manifest["version"] = 1.0; }, {}, ""},
      {"another ceiling", 1, [](auto& p) { p.manifest["maximumBytes"] = 100000000; }, {}, "OS sound byte ceiling is invalid"},
      {"an unknown top-level key", 1, [](auto& p) { p.manifest["extra"] = 1; }, {}, "manifest has missing or unknown fields"},
      {"another sample rate", 1, [](auto& p) { p.manifest["format"]["sampleRate"] = 44100; }, {},
       "OS sound manifest format is invalid"},
      {"a format without channels", 1, [](auto& p) { p.manifest["format"].erase("channels"); }, {},
       "manifest format has missing or unknown fields"},
      {"an event with another priority", 1,
       [](auto& p) { p.manifest["events"]["primary_press"]["priority"] = "status"; }, {},
       "Manifest policy does not match primary_press"},
      {"an event that is not an object", 1, [](auto& p) { p.manifest["events"]["alarm"] = 1; }, {},
       "event alarm must be an object"},
      {"a theme without an event", 1, [](auto& p) { p.manifest["themes"]["lucid"].erase("alarm"); }, {},
       "Lucid theme has missing or unknown fields"},
      {"version 1 with four primary_press variations in lucid", 1,
       [](auto& p) { addVariation(p, T::lucid, E::primaryPress); }, {}, coverage + "lucid/primary_press"},
      {"version 2 with five primary_press variations", 2,
       [](auto& p) { dropVariation(p, T::awake, E::primaryPress); }, {}, coverage + "awake/primary_press"},
      {"version 2 with two session_locked variations", 2,
       [](auto& p) { addVariation(p, T::dreaming, E::sessionLocked); }, {}, coverage + "dreaming/session_locked"},
      {"a variation with an extra key", 1, setField(T::awake, E::alarm, 0, "note", "x"), {},
       "awake/alarm variation 1 has missing or unknown fields"},
      {"a path in another theme", 1, setField(T::awake, E::primaryPress, 1, "path", "lucid/primary_press-2.wav"), {},
       "OS sound asset path is unsafe"},
      {"a path with ..", 1, setField(T::awake, E::primaryPress, 0, "path", "awake/../awake/a.wav"), {},
       "OS sound asset path is unsafe"},
      {"a path with an empty segment", 1, setField(T::awake, E::primaryPress, 0, "path", "awake//a.wav"), {},
       "OS sound asset path is unsafe"},
      {"a path with a leading slash", 1, setField(T::awake, E::primaryPress, 0, "path", "/awake/a.wav"), {},
       "OS sound asset path is unsafe"},
      {"a path ending in .WAV", 1, setField(T::awake, E::primaryPress, 0, "path", "awake/primary_press-1.WAV"), {},
       "OS sound asset path is unsafe"},
      {"an upper-case digest", 1, setField(T::awake, E::alarm, 0, "sha256", std::string(64, 'A')), {},
       "OS sound asset SHA-256 is invalid"},
      {"44 bytes", 1, setField(T::awake, E::alarm, 0, "bytes", 44), {}, "OS sound asset byte count is invalid"},
      {"45 bytes", 1, setField(T::awake, E::alarm, 0, "bytes", 45), {}, ""},
      {"a byte count with a fraction", 1, setField(T::awake, E::alarm, 0, "bytes", 100.5), {},
       "OS sound asset byte count is invalid"},
      {"59 ms", 1, setField(T::awake, E::alarm, 0, "durationMs", 59), {}, "OS sound asset duration is invalid"},
      {"60 ms", 1, setField(T::awake, E::alarm, 0, "durationMs", 60), {}, ""},
      {"3900 ms", 1, setField(T::awake, E::alarm, 0, "durationMs", 3900), {}, ""},
      {"3901 ms", 1, setField(T::awake, E::alarm, 0, "durationMs", 3901), {}, "OS sound asset duration is invalid"},
      {"gain -24", 1, setField(T::awake, E::alarm, 0, "gainDb", -24), {}, ""},
      {"gain 6", 1, setField(T::awake, E::alarm, 0, "gainDb", 6.0), {}, ""},
      {"gain -24.5", 1, setField(T::awake, E::alarm, 0, "gainDb", -24.5), {}, "OS sound asset gain is invalid"},
      {"gain 6.1", 1, setField(T::awake, E::alarm, 0, "gainDb", 6.1), {}, "OS sound asset gain is invalid"},
      {"a path named twice", 1, setField(T::awake, E::primaryPress, 1, "path", "awake/primary_press-1.wav"), {},
       "OS sound asset path is duplicated"},
      {"more than 200 MB", 1,
       [](auto& p) {
         // Two entries of 100,000,000 come to 200,000,000 bytes, and the remaining assets take the
         // sum over the limit.
         p.variation(T::awake, E::alarm, 0)["bytes"] = 100000000;
         p.variation(T::lucid, E::alarm, 0)["bytes"] = 100000000;
       },
       {}, "OS sound library exceeds 200 MB"},
      {"an orphan file", 1, [](auto& p) { p.themeFiles["awake/stray.wav"] = "stray"; }, {},
       "OS sound package contains a missing or orphan asset"},
      {"a missing file", 1, [](auto& p) { p.themeFiles.erase("dreaming/alarm-1.wav"); }, {},
       "OS sound package contains a missing or orphan asset"},
  };
  for (const Mutation& mutation : mutations) {
    // A fresh copy for each case, so no change carries over to the next.
    GeneratedSoundPackage package = generated(mutation.version);
    if (mutation.adjust) mutation.adjust(package);
    // Printed after `adjust` and before `editText`; in any other order one of the two changes
    // would be lost.
    std::string text = package.manifestText();
    if (mutation.editText) mutation.editText(text);
    try {
      DiroOsSoundLibrary library = DiroOsSoundLibrary::parse(text, package.installedFiles());
      // Reached only when the text was accepted, so a case that expects a message fails here.
      EXPECT_EQ(mutation.message, "") << mutation.what << ": accepted";
      // Version 1.0 in the table is accepted too and reads as the whole number 1.
      EXPECT_EQ(library.version(), mutation.version) << mutation.what;
    } catch (const FormatError& error) {
      // A case that should be accepted has an empty message, so an unexpected refusal fails here
      // and shows the parser's words.
      EXPECT_EQ(error.what(), mutation.message) << mutation.what;
    }
  }
}

TEST(OsSoundManifest, SyntaxErrorsCarryTheDecodersMessage) {
  std::string text = generated(1).manifestText();
  // JSON allows no leading zero in a number, and a JSON value could not print one, so the text is
  // edited.
  replaceOnce(text, "\"version\": 1", "\"version\": 01");
  try {
    DiroOsSoundLibrary::parse(text, generated(1).installedFiles());
    FAIL() << "accepted a number with a leading zero";
  } catch (const FormatError& error) {
    // Only this part is looked for, so the test does not depend on the rest of the decoder's
    // wording.
    EXPECT_NE(std::string(error.what()).find("parse error"), std::string::npos) << error.what();
  }
}

TEST(OsSoundManifest, PlaybackListsOfAVersion2Package) {
  const GeneratedSoundPackage& package = generated(2);
  const DiroOsSoundLibrary library = package.library();
  // Reduces a playback list to its paths, in playing order, so the lists can be compared at a
  // glance.
  auto paths = [&](T theme, E event) {
    std::vector<std::string> result;
    for (const DiroOsSoundAsset& asset : library.playbackAssetsFor(theme, event)) result.push_back(asset.path);
    return result;
  };
  using Paths = std::vector<std::string>;
  // In version 2 an everyday event does not play its own files: a press, a lock or a route change
  // all play the theme's second navigation_forward sound.
  EXPECT_EQ(paths(T::awake, E::primaryPress), Paths{"awake/navigation_forward-2.wav"});
  EXPECT_EQ(paths(T::smooth, E::primaryPress), Paths{"awake/navigation_forward-2.wav"});
  EXPECT_EQ(paths(T::lucid, E::sessionLocked), Paths{"lucid/navigation_forward-2.wav"});
  // Luminous has no files of its own and for navigation takes one sound from each of the three
  // packaged themes, awake first.
  const Paths luminous{"awake/navigation_forward-2.wav", "lucid/navigation_forward-2.wav",
                       "dreaming/navigation_forward-2.wav"};
  EXPECT_EQ(paths(T::luminous, E::routeOpened), luminous);
  EXPECT_EQ(paths(T::luminous, E::navigationSwitched), luminous);
  // Dreaming keeps two sounds for switching, where the other checks of everyday events in a single
  // theme give one.
  EXPECT_EQ(paths(T::dreaming, E::navigationSwitched).size(), 2u);
  // An incoming call plays all four of its own variations.
  EXPECT_EQ(paths(T::awake, E::callIncoming),
            (Paths{"awake/call_incoming-1.wav", "awake/call_incoming-2.wav", "awake/call_incoming-3.wav",
                   "awake/call_incoming-4.wav"}));
  // Attention, critical, privacy and call events keep their own lists.
  EXPECT_EQ(paths(T::lucid, E::warning), Paths{"lucid/warning-1.wav"});
  EXPECT_EQ(paths(T::lucid, E::cameraActive), Paths{"lucid/camera_active-1.wav"});
  EXPECT_EQ(paths(T::lucid, E::callEnded), Paths{"lucid/call_ended-1.wav"});
  // Smooth borrows awake's own list.
  EXPECT_EQ(paths(T::smooth, E::alarm), Paths{"awake/alarm-1.wav"});
}

TEST(OsSoundManifest, Version1PlaysOwnListsAndUnpackagedThemesBorrowAwake) {
  const DiroOsSoundLibrary library = generated(1).library();
  EXPECT_EQ(library.playbackAssetsFor(T::awake, E::primaryPress).size(), 3u);
  // The mix of three themes belongs to version 2; here luminous plays just what awake has for the
  // event.
  EXPECT_EQ(library.playbackAssetsFor(T::luminous, E::routeOpened), library.assetsFor(T::awake, E::routeOpened));
  for (const DiroOsSoundEventFields& fields : allOsSoundEvents()) {
    EXPECT_EQ(library.assetsFor(T::smooth, fields.event), library.assetsFor(T::awake, fields.event));
    // In version 1 the event table's own variationCount says how many files each event has.
    EXPECT_EQ(library.assetsFor(T::lucid, fields.event).size(), static_cast<std::size_t>(fields.variationCount));
  }
  const DiroOsSoundAsset& first = library.assetsFor(T::dreaming, E::alarm).at(0);
  EXPECT_EQ(first.path, "dreaming/alarm-1.wav");
  // A plain WAV header takes 44 bytes and 60 * 48 * 2 adds 5,760, so the asset has 5,804.
  EXPECT_EQ(first.bytes, 44 + 60 * 48 * 2);
  // A SHA-256 digest is 32 bytes, written as 64 hexadecimal digits.
  EXPECT_EQ(first.sha256.size(), 64u);
}

TEST(OsSoundManifest, SafeRelativePaths) {
  // A dot may begin a file name, as in ".hidden.wav"; only a segment that is exactly "." or ".."
  // is refused.
  for (const char* safe : {"awake/a.wav", "a", "awake/sub/b.wav", "awake/.hidden.wav"}) {
    EXPECT_TRUE(isSafeRelativeSoundPath(safe)) << safe;
  }
  // The last path is built with its length of 3 to keep the zero byte inside. Made from the
  // literal alone it would end at "a", which is accepted above.
  for (std::string unsafe : std::vector<std::string>{"", "/a", "a/", "a//b", "a/./b", "a/../b", "..", "a\\b", std::string("a\0b", 3)}) {
    EXPECT_FALSE(isSafeRelativeSoundPath(unsafe)) << unsafe;
  }
}

}  // namespace
}  // namespace diro::sound
