// The model cache against the loopback public library: one download for concurrent requests,
// external textures embedded once per address, the completed file's layout, the container,
// texture and address refusals, HTTP failures, replacing a broken cached file, and a failed
// write that leaves the old file as it was.

#include <diro/codex/codex_model_cache.h>
#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>
#include <diro/codex/codex_settings.h>
#include <diro/platform/errors.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/fake_public_library.h>
#include <diro/testing/file_size_limit.h>
#include <diro/testing/glb_builder.h>
#include <diro/testing/read_file.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/test_png.h>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace diro::codex {
namespace {

using platform::OrderedJson;
using testing::failureOf;
using testing::FakeFirebaseBackend;
using testing::FakePublicLibrary;
using testing::ScriptedResponse;

// The URL helpers and the fixture's fake library both take the host from here, so a model URL made
// below always points at the fake server.
const std::string& host() { return DiroCodexSettings::libraryHost(); }
std::string modelUrl(const std::string& name = "lamp") { return "https://" + host() + "/artifacts/models/" + name + ".glb"; }
// Must stay equal to the path part of modelUrl for the same name: tests hand the URL to the cache
// but store and count files in the fake library by path.
std::string modelPath(const std::string& name = "lamp") { return "/artifacts/models/" + name + ".glb"; }
std::string imagePath(const std::string& name) { return "/artifacts/images/" + name + ".png"; }

const std::string kPng = testing::testPng(2, 2);

// A model with a small binary chunk (8 bytes of vertex data) and the given images; embedded
// images go into the binary chunk with their own views.
struct Model {
  // The builders below edit the JSON and the binary data together. The refusal tests reach into
  // glb.json directly to put the two out of step.
  diro::model::testing::GlbDocument glb;

  // Two floats make 8 bytes, so view 0 covers bytes 0 to 7 and the next data starts at offset 8.
  // Later checks on offsets and bounds count on that 8.
  Model() {
    const float vertex[2] = {0.5f, 1.5f};
    glb.addView(vertex, sizeof vertex);
    glb.json["buffers"] = OrderedJson::array({{{"byteLength", 8}}});
  }
  // Adds just the address: neither the views nor the binary data change, so the cache has to fetch
  // the image itself. Returning the model lets calls be chained within one expression.
  Model& external(const std::string& uri) {
    glb.json["images"].push_back({{"uri", uri}});
    return *this;
  }
  Model& embedded(const std::string& png, const std::string& mime = "image/png") {
    glb.addImage(std::vector<std::uint8_t>(png.begin(), png.end()), mime);
    // The image has lengthened the binary data, so the declared buffer length is set again;
    // otherwise it would stay at 8 and leave the image outside the buffer.
    glb.json["buffers"][0]["byteLength"] = glb.bin.size();
    return *this;
  }
  std::string bytes() const {
    const std::vector<std::uint8_t> file = diro::model::testing::glb_file(glb);
    return std::string(file.begin(), file.end());
  }
};

// Reads four bytes, lowest first: 04 01 00 00 gives 4 + 256 = 260. Each char passes through an
// unsigned byte, since a negative char would spread its sign over the higher bits, and the top
// byte is widened before its shift so that values from 0x80 up do not overflow an int. The caller
// must make sure that at + 3 lies inside the string.
std::uint32_t little32(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint8_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24);
}

using diro::testing::readFile;

// Puts a file in the cache's place before a resolve. The cache directory may not exist yet, so it
// is made first; an existing file is overwritten. The stream is a temporary, closed at the end of
// the statement, so the bytes can be read back at once.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The member order matters: the library and the cache are built from the backend, and the
// directory from the temporary one. Destruction runs in reverse, so the cache goes before the
// files and the server it works with.
class CodexModelCacheTest : public ::testing::Test {
 protected:
  FakeFirebaseBackend backend{FakePublicLibrary::hosts(host(), "functions.invalid")};
  FakePublicLibrary library{backend, host()};
  testing::TemporaryDirectory temporary{"codex-models"};
  // Only a path at this point: nothing here creates the two levels below the temporary directory,
  // which lets a test check that a refused address did not create them either.
  std::filesystem::path directory = temporary / "cache" / "codex-models";
  // The second argument is the place for a download function, which the lifetime test fills. Left
  // empty here, requests go through the backend's client factory and show up in the fake library.
  DiroCodexModelCache cache{directory, {}, {backend.httpClientFactory()}};

  std::size_t requestsOf(const std::string& path) const {
    std::size_t count = 0;
    // The comparison adds 1 for an exact path match and 0 otherwise.
    for (const auto& request : library.fileRequests()) count += request.path == path;
    return count;
  }
  std::string resolved(const std::string& name = "lamp") {
    return platform::runUntilComplete(cache.resolve(modelUrl(name)));
  }
  std::vector<std::string> partFiles() const {
    std::vector<std::string> found;
    // Iterating over a missing directory would throw, and a resolve that failed early may have
    // left none, so that case counts as no part files.
    if (!std::filesystem::exists(directory)) return found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.path().filename().string().find(".part.") != std::string::npos) found.push_back(entry.path());
    }
    return found;
  }
};

TEST_F(CodexModelCacheTest, UntrustedModelAddressesFailBeforeAnyFileAccess) {
  const std::string prefix = "https://" + host() + "/artifacts/models/";
  // The first address is filled up to 241 characters in all: the prefix, the run of letters and
  // the four of the extension. The others differ from a good address in one respect each, such as
  // the scheme, a query, a leading underscore, an empty name or the host.
  const std::string cases[] = {
      prefix + std::string(241 - prefix.size() - 4, 'a') + ".glb",
      "http://" + host() + "/artifacts/models/lamp.glb",
      modelUrl() + "?v=2",
      prefix + "_lamp.glb",
      prefix + std::string(129, 'a') + ".glb",
      prefix + ".glb",
      "https://other.invalid/artifacts/models/lamp.glb",
      prefix + "lamp.gltf",
  };
  for (const std::string& url : cases) {
    EXPECT_NE(failureOf(cache.resolve(url)).find("Unsupported artifact model URL."), std::string::npos) << url;
  }
  // The fixture creates no cache directory and the refusals must not either; likewise no request
  // may have reached the library.
  EXPECT_FALSE(std::filesystem::exists(directory));
  EXPECT_TRUE(library.fileRequests().empty());
  // The accepted side of the name limit: 128 characters pass, while the 129 in the list above are
  // refused.
  EXPECT_TRUE(DiroCodexModelCache::isTrustedModelUrl(prefix + std::string(128, 'a') + ".glb"));
}

TEST_F(CodexModelCacheTest, ConcurrentResolvesShareOneDownloadAndAModelWithoutExternalImagesIsKeptAsItCame) {
  const std::string model = Model().embedded(kPng).bytes();
  library.putFile(modelPath(), model);
  // Both tasks are started before either is finished, so the second resolve meets the first one
  // still under way. Finishing the first before starting the second would test the disk cache
  // instead.
  auto first = testing::startTask(cache.resolve(modelUrl()));
  auto second = testing::startTask(cache.resolve(modelUrl()));
  ASSERT_TRUE(first.finish() && second.finish());
  ASSERT_EQ(first.failure(), "");
  ASSERT_EQ(second.failure(), "");
  EXPECT_EQ(first.state->value, second.state->value);
  EXPECT_EQ(requestsOf(modelPath()), 1u);
  const std::string path = *first.state->value;
  EXPECT_EQ(path, std::filesystem::absolute(cache.cacheFileOf(modelUrl())).string());
  // The file name has a fixed-size stem of 64 characters plus a four-character extension, rather
  // than the model's own name.
  EXPECT_EQ(std::filesystem::path(path).filename().string().size(), 64u + 4u);
  EXPECT_EQ(readFile(path), model);
  EXPECT_EQ(library.fileRequests().front().headers.get("User-Agent"), "OrvonixOS/2.8.1");

  // Later: from the disk, without the network.
  EXPECT_EQ(resolved(), path);
  EXPECT_EQ(requestsOf(modelPath()), 1u);
  EXPECT_TRUE(partFiles().empty());
}

TEST_F(CodexModelCacheTest, OneImageAddressIsDownloadedOnceAndEmbeddedInAPaddedSelfContainedFile) {
  const std::string odd = testing::testPng(3, 1);  // a length that needs padding
  // Guards the test itself: with a length divisible by 4 there would be no padding and the checks
  // on it below would prove nothing.
  ASSERT_NE(odd.size() % 4, 0u);
  library.putFile(imagePath("a"), odd);
  // Two relative addresses and one absolute one. Resolved against /artifacts/models/lamp.glb, the
  // relative form becomes /artifacts/images/a.png, so all three name one picture and must cost one
  // request.
  library.putFile(modelPath(), Model()
                                   .external("../images/a.png")
                                   .external("../images/a.png")
                                   .external("https://" + host() + imagePath("a"))
                                   .bytes());
  const std::string completed = readFile(resolved());
  EXPECT_EQ(requestsOf(imagePath("a")), 1u);

  // A GLB starts with 12 bytes whose last four hold the total length. The JSON chunk's length is
  // at 12, its type at 16 and its text at 20. With a JSON length of 400, the binary chunk's length
  // would be at 420, its type at 424 and its data at 428, which is where the 20 and 28 below come
  // from.
  EXPECT_EQ(little32(completed, 8), completed.size());
  const std::uint32_t jsonLength = little32(completed, 12);
  ASSERT_EQ(jsonLength % 4, 0u);
  const std::string json = completed.substr(20, jsonLength);
  const OrderedJson document = OrderedJson::parse(json);
  // Whatever follows the document's own text must be spaces. Parsing and dumping again gives the
  // unpadded length because the compact form is written and the key order is kept.
  EXPECT_EQ(json.substr(document.dump().size()), std::string(jsonLength - document.dump().size(), ' '));
  const std::uint32_t binLength = little32(completed, 20 + jsonLength);
  EXPECT_EQ(binLength % 4, 0u);
  EXPECT_EQ(28 + jsonLength + binLength, completed.size());
  const std::string bin = completed.substr(28 + jsonLength);

  ASSERT_EQ(document["bufferViews"].size(), 2u);  // the vertex data's and one for the image
  const OrderedJson& view = document["bufferViews"][1];
  // The image begins right after the 8 bytes of vertex data. Its view gives the true length
  // without the padding, so a reader gets exactly the PNG's bytes.
  EXPECT_EQ(view, (OrderedJson{{"buffer", 0}, {"byteOffset", 8}, {"byteLength", odd.size()}}));
  EXPECT_EQ(bin.substr(8, odd.size()), odd);
  // The fill after the image is zeros, unlike the spaces of the JSON chunk. An image of 70 bytes
  // would end at 78 and get two zeros to reach 80.
  EXPECT_EQ(bin.substr(8 + odd.size()), std::string(binLength - 8 - odd.size(), '\0'));
  // The buffer's declared length includes the padding, so it equals the chunk length.
  EXPECT_EQ(document["buffers"][0]["byteLength"], binLength);
  for (const auto& image : document["images"]) {
    // Comparing the whole object also shows that the address is gone; an image that kept it would
    // be fetched again on the next resolve.
    EXPECT_EQ(image, (OrderedJson{{"bufferView", 1}, {"mimeType", "image/png"}}));
  }

  // The completed file is recognised as complete: no further download of anything.
  const std::size_t requests = library.fileRequests().size();
  EXPECT_EQ(readFile(resolved()), completed);
  EXPECT_EQ(library.fileRequests().size(), requests);
}

TEST_F(CodexModelCacheTest, TheRebuiltDocumentIsPaddedWithSpacesWhateverItsLength) {
  library.putFile(imagePath("a"), kPng);
  std::set<std::size_t> paddings;
  // Each round makes the generator text one character longer and so the document one byte longer.
  // Four lengths in a row cover all four remainders of a division by 4.
  for (int extra = 0; extra < 4; ++extra) {
    Model model;
    model.glb.json["asset"] = {{"generator", std::string(extra, 'g')}};
    model.external("../images/a.png");
    // A name of its own per round gives each model its own cached file; with a shared name, later
    // rounds would read the first result back.
    const std::string name = "pad" + std::to_string(extra);
    library.putFile(modelPath(name), model.bytes());
    const std::string completed = readFile(resolved(name));
    const std::uint32_t jsonLength = little32(completed, 12);
    const std::string json = completed.substr(20, jsonLength);
    // The document ends in a closing brace, so trailing spaces can only be padding, and this is
    // the length of the JSON without it.
    const std::size_t end = json.find_last_not_of(' ') + 1;
    EXPECT_NO_THROW(static_cast<void>(OrderedJson::parse(json.substr(0, end)))) << name;
    EXPECT_LT(json.size() - end, 4u) << name;
    paddings.insert(json.size() - end);
  }
  EXPECT_EQ(paddings.size(), 4u);  // every padding length, 0 to 3, was met
}

TEST_F(CodexModelCacheTest, TexturesShareAPixelBudgetOfFourLargestImages) {
  // Each picture has 4096 x 4096 = 16,777,216 pixels. They get different addresses because a
  // repeated address is downloaded and embedded just once.
  for (int i = 0; i < 5; ++i) library.putFile(imagePath("t" + std::to_string(i)), testing::pngOfSize(4096, 4096));
  Model four;
  for (int i = 0; i < 4; ++i) four.external("../images/t" + std::to_string(i) + ".png");
  library.putFile(modelPath("four"), four.bytes());
  // Four pictures make 67,108,864 pixels, which is exactly the budget and still accepted. The
  // fifth takes the sum past it, although it is within the limit for a single image.
  EXPECT_EQ(failureOf(cache.resolve(modelUrl("four"))), "");
  Model five = four;
  five.external("../images/t4.png");
  library.putFile(modelPath("five"), five.bytes());
  EXPECT_EQ(failureOf(cache.resolve(modelUrl("five"))), "Codex textures exceed their pixel limit.");
}

// Containers and documents the cache refuses, each with its sentence.
TEST_F(CodexModelCacheTest, RefusesUnusableContainersDocumentsAndImages) {
  // For documents that Model cannot express, such as one whose top level is an array. The binary
  // chunk is a valid four bytes, so the JSON alone decides the outcome.
  const auto withJson = [](const std::string& json) {
    const std::vector<std::uint8_t> file = diro::model::testing::glb_file(json, {1, 2, 3, 4});
    return std::string(file.begin(), file.end());
  };
  // The next variants change this valid file at fixed offsets: 0 is the magic, 4 the version, 8
  // the total length, 12 the JSON chunk's length and 16 its type.
  const std::string good = Model().bytes();
  std::string badMagic = good;
  badMagic[0] = 'x';
  std::string badVersion = good;
  badVersion[4] = 1;
  std::string oddChunk = good;
  oddChunk[12] = static_cast<char>(oddChunk[12] + 1);
  std::string binFirst = good;
  // Writes the binary type over the first chunk's type. The explicit length of 4 keeps the closing
  // zero byte, which belongs to the type.
  std::swap_ranges(binFirst.begin() + 16, binFirst.begin() + 20, std::string("BIN\0", 4).begin());
  // Twelve bytes: a length of 4, the binary type and four zero bytes of data.
  const std::string secondBin = good + std::string("\x04\0\0\0BIN\0\0\0\0\0", 12);
  std::string secondBinSized = secondBin;
  // The total length has to match the longer file, or it would be refused for its header before
  // the second chunk is looked at. Writing the lowest byte is enough as long as the 12 added bytes
  // do not cross a multiple of 256, as in 200 to 212.
  secondBinSized[8] = static_cast<char>(secondBin.size());
  Model many;
  for (int i = 0; i < 33; ++i) many.external("../images/a.png");
  Model twoBuffers;
  twoBuffers.glb.json["buffers"].push_back({{"byteLength", 0}});
  Model bufferUri;
  bufferUri.glb.json["buffers"][0]["uri"] = "data:,";
  Model bufferTooLong;
  // One more than the 8 bytes the binary chunk holds.
  bufferTooLong.glb.json["buffers"][0]["byteLength"] = 9;
  Model noImageObject;
  noImageObject.glb.json["images"] = OrderedJson::array({3});
  Model numberUri;
  numberUri.glb.json["images"] = OrderedJson::array({{{"uri", 7}}});
  Model outOfBounds;
  outOfBounds.glb.json["images"] = OrderedJson::array({{{"bufferView", 1}, {"mimeType", "image/png"}}});
  // The view starts at 4 and is 5 long, so it ends at 9, one byte past the 8 in the chunk.
  outOfBounds.glb.json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 4}, {"byteLength", 5}});
  Model otherBuffer = outOfBounds;
  // Four bytes from the start would fit, which leaves the buffer index as the sole reason for the
  // refusal.
  otherBuffer.glb.json["bufferViews"][1] = {{"buffer", 1}, {"byteLength", 4}};
  Model missingView;
  missingView.glb.json["images"] = OrderedJson::array({{{"bufferView", 4}, {"mimeType", "image/png"}}});
  struct Case {
    const char* name;
    std::string bytes;
    std::string failure;
  };
  // A header and the first chunk's length and type need 20 bytes, hence the 19. The wrong-length
  // case appends four bytes without touching the length field. The last case cuts 12 bytes, a
  // whole PNG end chunk (length, name and checksum, no data), so the chunks before it stay intact
  // and the missing end is what is reported.
  const Case cases[] = {
      {"19 bytes", good.substr(0, 19), "Invalid Codex GLB header."},
      {"wrong magic", badMagic, "Invalid Codex GLB header."},
      {"version 1", badVersion, "Invalid Codex GLB header."},
      {"length not the size", good + "    ", "Invalid Codex GLB header."},
      {"chunk length not a multiple of 4", oddChunk, "Invalid Codex GLB chunk."},
      {"binary chunk first", binFirst, "Unsupported Codex GLB chunk."},
      {"second binary chunk", secondBinSized, "Unsupported Codex GLB chunk."},
      {"no binary chunk", [] {
         const std::vector<std::uint8_t> file = diro::model::testing::glb_file("{}", {});
         return std::string(file.begin(), file.end());
       }(), "Incomplete Codex GLB."},
      {"document not an object", withJson("[1]"), "Invalid Codex GLB document."},
      {"33 images", many.bytes(), "Unsupported Codex GLB resources."},
      {"two buffers", twoBuffers.bytes(), "Unsupported Codex GLB resources."},
      {"buffer with an address", bufferUri.bytes(), "Unsupported Codex GLB resources."},
      {"buffer longer than the chunk", bufferTooLong.bytes(), "Unsupported Codex GLB resources."},
      {"no buffer views", withJson(R"({"buffers":[{"byteLength":0}]})"), "Unsupported Codex GLB resources."},
      {"image not an object", noImageObject.bytes(), "Invalid Codex image."},
      {"address not a string", numberUri.bytes(), "Invalid Codex image URL."},
      {"data address", Model().external("data:image/png;base64,AAAA").bytes(), "Unsupported Codex image URL."},
      {"http address", Model().external("http://" + host() + imagePath("a")).bytes(), "Unsupported Codex image URL."},
      {"jpeg name", Model().external("../images/a.jpg").bytes(), "Unsupported Codex image URL."},
      {"embedded jpeg", Model().embedded(kPng, "image/jpeg").bytes(), "Incomplete Codex image."},
      {"missing view", missingView.bytes(), "Incomplete Codex image."},
      {"view past the chunk", outOfBounds.bytes(), "Invalid Codex image bounds."},
      {"view of another buffer", otherBuffer.bytes(), "Invalid Codex image bounds."},
      {"embedded broken texture", Model().embedded(kPng.substr(0, kPng.size() - 12)).bytes(), "Missing Codex PNG end chunk."},
  };
  for (const Case& c : cases) {
    // Goes straight to the completing step, without the model's download. The URL serves as the
    // base for relative image addresses.
    EXPECT_EQ(failureOf(cache.completeModel(modelUrl(), c.bytes)), c.failure) << c.name;
  }
  // Refusals come before any texture request, even for the 33 images whose address is well formed.
  EXPECT_EQ(requestsOf(imagePath("a")), 0u);
}

TEST_F(CodexModelCacheTest, StatusesOtherThan200AndOversizedBodiesFail) {
  library.scriptNext(modelPath("gone"), ScriptedResponse::text("missing", 404));
  EXPECT_EQ(failureOf(cache.resolve(modelUrl("gone"))), "Codex model request failed (404).");
  ScriptedResponse moved = ScriptedResponse::text("", 302);
  moved.headers.set("Location", "https://" + host() + modelPath());
  library.scriptNext(modelPath("moved"), moved);
  // The redirect's target exists and is a good model, so following it would succeed. The failure
  // with 302 and the zero requests show that it is not followed.
  library.putFile(modelPath(), Model().bytes());
  EXPECT_EQ(failureOf(cache.resolve(modelUrl("moved"))), "Codex model request failed (302).");
  EXPECT_EQ(requestsOf(modelPath()), 0u);

  library.putFile(modelPath("big"), std::string(101, 'x'));
  // Called directly so that the limit can be 100 bytes instead of the cache's own, which would
  // need a huge body.
  EXPECT_EQ(failureOf(DiroCodexModelCache::download(modelUrl("big"), 100, {backend.httpClientFactory()})),
            "Codex model exceeds its byte limit.");
  ScriptedResponse streamed;
  // 60 + 41 = 101 bytes. Neither chunk is too long by itself, so the limit has to apply to the
  // running total.
  streamed.chunks = {std::string(60, 'x'), std::string(41, 'x')};
  library.scriptNext(modelPath("streamed"), streamed);
  EXPECT_EQ(failureOf(DiroCodexModelCache::download(modelUrl("streamed"), 100, {backend.httpClientFactory()})),
            "Codex model exceeds its byte limit.");
  library.putFile(modelPath("fits"), std::string(100, 'x'));
  // A body of exactly the limit is accepted.
  EXPECT_EQ(platform::runUntilComplete(DiroCodexModelCache::download(modelUrl("fits"), 100, {backend.httpClientFactory()})),
            std::string(100, 'x'));
  // An image that fails: the model is not kept.
  library.putFile(modelPath("noimage"), Model().external("../images/none.png").bytes());
  // The texture's 404 ends the whole resolve, with the same sentence that a missing model gives.
  EXPECT_EQ(failureOf(cache.resolve(modelUrl("noimage"))), "Codex model request failed (404).");
  EXPECT_FALSE(std::filesystem::exists(cache.cacheFileOf(modelUrl("noimage"))));
  EXPECT_TRUE(partFiles().empty());
  // A cached file that still needs an image that cannot be had fails; it is not fetched again.
  const std::string incomplete = Model().external("../images/none.png").bytes();
  writeFile(cache.cacheFileOf(modelUrl("kept")), incomplete);
  // The library offers a complete model under this name, so a second fetch would have succeeded;
  // the failure and the zero requests prove that the cached file was used.
  library.putFile(modelPath("kept"), Model().bytes());
  EXPECT_EQ(failureOf(cache.resolve(modelUrl("kept"))), "Codex model request failed (404).");
  EXPECT_EQ(requestsOf(modelPath("kept")), 0u);
  EXPECT_EQ(readFile(cache.cacheFileOf(modelUrl("kept"))), incomplete);
}

TEST_F(CodexModelCacheTest, ABrokenCachedFileIsReplacedByAFreshDownload) {
  const std::string model = Model().bytes();
  library.putFile(modelPath(), model);
  // Three kinds of damage: a wrong magic, four bytes cut off so that the stated length no longer
  // fits, and a file one byte over the size limit. Every round overwrites the good file the
  // previous one left behind.
  for (std::string broken : {std::string("xlTF") + model.substr(4), model.substr(0, model.size() - 4),
                             std::string(DiroCodexModelCache::kMaxBytes + 1, '\0')}) {
    writeFile(cache.cacheFileOf(modelUrl()), broken);
    const std::size_t before = requestsOf(modelPath());
    EXPECT_EQ(readFile(resolved()), model);
    // Exactly one more request: the broken file is noticed and the model is fetched once.
    EXPECT_EQ(requestsOf(modelPath()), before + 1);
  }
}

TEST_F(CodexModelCacheTest, AFailedWriteLeavesNoPartFileAndTheOldFileUntouched) {
  const std::string old = "old bytes";
  // These bytes are no GLB, so the resolve treats the file as broken, downloads the model and
  // reaches the write that is to fail.
  writeFile(cache.cacheFileOf(modelUrl()), old);
  // The larger picture is there to take the model past the limit set below.
  library.putFile(modelPath(), Model().embedded(testing::testPng(64, 64)).bytes());
  // Files of this process may not grow past 1 KiB while the model is written.

  std::string failure;
  {
    // Held in its own block so that the limit ends before the checks and whatever the test run
    // writes afterwards.
    diro::testing::FileSizeLimit limit(1024);
    failure = failureOf(cache.resolve(modelUrl()));
  }
  EXPECT_NE(failure.find("Could not write the Codex model"), std::string::npos) << failure;
  EXPECT_TRUE(partFiles().empty());
  EXPECT_EQ(readFile(cache.cacheFileOf(modelUrl())), old);
}

// The completer is taken by value and so lives in the coroutine's own frame. A reference into the
// test's vector would dangle once a further download made the vector grow. The copies share one
// completion, which is how the test can finish the download through the vector.
platform::Task<std::string> heldDownload(platform::Completer<std::string> held) { co_return co_await held; }

// A download (of the model, or of one of its textures) that returns after the cache is gone
// ends its resolve there: nothing of the cache is touched and nothing is written.
TEST(CodexModelCacheLifetime, ADownloadThatReturnsAfterTheCacheIsGoneEndsItsResolve) {
  struct Case {
    const char* what;
    std::string model;
    // With 1 the model's own download is held. With 2 the model is delivered first and the
    // texture's download is the one held.
    std::size_t downloadsBeforeTheEnd;  // the download held when the cache goes
  };
  const Case cases[] = {
      {"the model", Model().bytes(), 1},
      {"a texture", Model().external("../images/wood.png").bytes(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TemporaryDirectory temporary{"codex-models-lifetime"};
    const std::filesystem::path directory = temporary / "codex-models";
    std::vector<platform::Completer<std::string>> downloads;
    // The cache is on the heap so that it can be destroyed in the middle of a resolve. Its
    // download function ignores the address and the limit and just records a completer, leaving
    // the test to decide when a download returns.
    auto cache = std::make_unique<DiroCodexModelCache>(directory, [&downloads](std::string, std::size_t) {
      downloads.emplace_back();
      return heldDownload(downloads.back());
    });
    // Taken now because the cache can no longer be asked after it is gone.
    const std::filesystem::path file = cache->cacheFileOf(modelUrl());
    auto resolving = testing::startTask(cache->resolve(modelUrl()));
    for (std::size_t at = 0; at < c.downloadsBeforeTheEnd; ++at) {
      // Downloads may be requested only after the main loop has run, so it is pumped until the
      // next one appears. In the texture case, round 0 delivers the model, and round 1 waits for
      // the texture's request and leaves it open.
      ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return downloads.size() > at; }, std::chrono::seconds(10)));
      if (at + 1 < c.downloadsBeforeTheEnd) downloads[at].tryComplete(c.model);
    }
    cache.reset();
    // The late answer is good data of the right kind, so the failure below comes from the missing
    // cache and not from the content.
    downloads.back().tryComplete(c.downloadsBeforeTheEnd == 1 ? c.model : kPng);
    ASSERT_TRUE(resolving.finish());
    EXPECT_NE(resolving.failure(), "");
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

TEST(CodexModelCacheDirectory, FollowsTheCacheHomeThenTheHome) {
  const char* savedCache = g_getenv("XDG_CACHE_HOME");
  // Copied because setting the variable may invalidate the pointer that was read. After this the
  // pointer serves just to tell whether the variable was set.
  const std::string keptCache = savedCache ? savedCache : "";
  g_setenv("XDG_CACHE_HOME", "/cache/home", TRUE);
  EXPECT_EQ(DiroCodexModelCache::defaultDirectory(), "/cache/home/orvonix-os/codex-models");
  g_unsetenv("XDG_CACHE_HOME");
  // Needs HOME to be set, since a string cannot be built from a null pointer.
  EXPECT_EQ(DiroCodexModelCache::defaultDirectory(), std::string(g_getenv("HOME")) + "/.cache/orvonix-os/codex-models");
  // The environment belongs to the whole process, so later tests would see the change. If the
  // variable was not set at the start, the unset above has already restored that state.
  if (savedCache) g_setenv("XDG_CACHE_HOME", keptCache.c_str(), TRUE);
}

}  // namespace
}  // namespace diro::codex
