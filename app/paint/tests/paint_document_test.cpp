/*
 * Checks the stored JSON form of a painting from both sides: which texts the decoder refuses,
 * which gaps it fills, and the exact text the encoder writes. The refusal cases each change one
 * valid document and pass through a helper that turns the exception into its message. The defaults
 * test shows where the decoder is lenient, and the last test ties both directions together by
 * writing a document and reading it back.
 */
#include <diro/paint/paint_document.h>

#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace diro::paint {
namespace {

using platform::OrderedJson;

// A valid stored document with one stroke; each case changes it.
OrderedJson storedDocument() {
  // Parsed anew on each call, so a change made by one case cannot reach the next. Colours are
  // stored as decimal ARGB numbers: 4286578816 is 0xFF800080.
  return OrderedJson::parse(R"({"version":1,"title":"Harbour","paletteName":"Ostrel RGB",
    "canvasColor":4294967295,"canvasWidth":320.0,"canvasHeight":200.0,"pixelRatio":2.0,
    "glossyBrush":false,"canvasFrame":false,
    "strokes":[{"sx":1.0,"sy":2.0,"ex":3.0,"ey":4.0,"color":4286578816,"size":8.0,"opacity":1.0,
                "isEraser":false,"glossy":true,"finish":"crayon"}]})");
}

// Goes through text, as a stored document would. Only FormatError is caught, so an exception of
// the JSON library that slipped through the decoder would fail the test instead of counting as a
// refusal.
std::string failureOf(const OrderedJson& stored) {
  try {
    decodePaintDocument(stored.dump());
    return "";
  } catch (const FormatError& error) {
    return error.what();
  }
}

TEST(PaintDocument, StoredTextsThatAreRefusedSayWhy) {
  struct Case {
    const char* what;
    std::function<void(OrderedJson&)> change;
    const char* failure;  // "" loads; "*" fails without a sentence of its own
  };
  const Case cases[] = {
      {"a valid document", [](OrderedJson&) {}, ""},
      {"version 2", [](OrderedJson& d) { d["version"] = 2; }, "Unknown paint document"},
      {"no version", [](OrderedJson& d) { d.erase("version"); }, "Unknown paint document"},
      {"version 2 with bad strokes too", [](OrderedJson& d) {
         // Two faults at once fix the order of the checks: the version is judged before the
         // strokes, and further down the strokes before the canvas.
         d["version"] = 2;
         d["strokes"][0]["size"] = 0;
       }, "Unknown paint document"},
      {"an opacity of 1.5", [](OrderedJson& d) { d["strokes"][0]["opacity"] = 1.5; }, "Invalid paint strokes"},
      {"a negative opacity", [](OrderedJson& d) { d["strokes"][0]["opacity"] = -0.01; }, "Invalid paint strokes"},
      {"a size of 0", [](OrderedJson& d) { d["strokes"][0]["size"] = 0; }, "Invalid paint strokes"},
      {"opacities of 0 and 1", [](OrderedJson& d) {
         // Both ends of the opacity range are allowed, whereas a size of 0 is not.
         d["strokes"][0]["opacity"] = 0;
         d["strokes"].push_back(d["strokes"][0]);
         d["strokes"][1]["opacity"] = 1;
       }, ""},
      {"bad strokes and a bad canvas", [](OrderedJson& d) {
         d["strokes"][0]["size"] = 0;
         d["canvasWidth"] = 0;
       }, "Invalid paint strokes"},
      {"2048 at ratio 2", [](OrderedJson& d) {
         // The limit applies to each side in device pixels: 2048 * 2 = 4096 still loads, 2049 * 2
         // = 4098 does not.
         d["canvasWidth"] = 2048;
         d["canvasHeight"] = 2048;
       }, ""},
      {"2049 at ratio 2", [](OrderedJson& d) { d["canvasWidth"] = 2049; }, "Invalid canvas size"},
      {"a height of 2049 at ratio 2", [](OrderedJson& d) { d["canvasHeight"] = 2049; }, "Invalid canvas size"},
      {"a width of 0", [](OrderedJson& d) { d["canvasWidth"] = 0; }, "Invalid canvas size"},
      {"a ratio of 0", [](OrderedJson& d) { d["pixelRatio"] = 0; }, "Invalid canvas size"},
      {"a stroke that is no object", [](OrderedJson& d) { d["strokes"].push_back(7); }, "*"},
      {"strokes that are no list", [](OrderedJson& d) { d["strokes"] = OrderedJson::object(); }, "*"},
      {"a stroke without its start", [](OrderedJson& d) { d["strokes"][0].erase("sx"); }, "*"},
      {"a stroke whose colour is a fraction", [](OrderedJson& d) { d["strokes"][0]["color"] = 1.5; }, "*"},
      {"a stroke without a colour", [](OrderedJson& d) { d["strokes"][0].erase("color"); }, "*"},
      {"a width that is text", [](OrderedJson& d) { d["canvasWidth"] = "wide"; }, "*"},
      {"no title", [](OrderedJson& d) { d.erase("title"); }, "*"},
      {"a palette name that is a number", [](OrderedJson& d) { d["paletteName"] = 3; }, "*"},
      {"a canvas colour that is text", [](OrderedJson& d) { d["canvasColor"] = "white"; }, "*"},
      {"no object at all", [](OrderedJson& d) { d = OrderedJson::array(); }, "*"},
  };
  for (const Case& c : cases) {
    OrderedJson stored = storedDocument();
    c.change(stored);
    const std::string failure = failureOf(stored);
    // Made a string first, since comparing the two char pointers would compare addresses and not
    // text.
    if (std::string(c.failure) == "*") {
      EXPECT_FALSE(failure.empty()) << c.what;
    } else {
      EXPECT_EQ(failure, c.failure) << c.what;
    }
  }
  EXPECT_THROW(decodePaintDocument("{not json"), FormatError);
  // Nested 100000 deep: refused as too deep. It used to overflow the stack once a member after
  // it made the parsed object grow (which copies the members read so far).
  const std::string deep = R"({"version":1,"title":)" + std::string(100000, '[') + std::string(100000, ']') +
                           R"(,"paletteName":"Ostrel RGB","strokes":[]})";
  EXPECT_THROW(decodePaintDocument(deep), FormatError);
}

TEST(PaintDocument, MissingMembersTakeTheirDefaults) {
  OrderedJson stored = storedDocument();
  for (const char* member : {"canvasWidth", "canvasHeight", "pixelRatio", "canvasColor", "glossyBrush", "canvasFrame"}) {
    stored.erase(member);
  }
  stored["strokes"][0].erase("finish");
  stored["strokes"][0].erase("glossy");
  // The copy is taken after the two members were erased, so the second stroke also starts without
  // finish and glossy. It then gets values that the decoder has to interpret.
  stored["strokes"].push_back(stored["strokes"][0]);
  stored["strokes"][1]["finish"] = "watercolour";
  // Only a real true makes a stroke an eraser. Text in its place is read as false and does not
  // cause a refusal.
  stored["strokes"][1]["isEraser"] = "yes";
  stored["strokes"][1]["sx"] = 5;  // an integer is taken as a double
  DiroPaintDocument document = decodePaintDocument(stored.dump());
  EXPECT_EQ(document.canvasSize, (PaintSize{300, 225}));
  EXPECT_EQ(document.pixelRatio, 1);
  EXPECT_EQ(document.canvasColor, 0xFF1C1814u);
  // The defaults differ by level: a missing glossyBrush or canvasFrame is on, while a stroke
  // without glossy is dull.
  EXPECT_TRUE(document.glossyBrush);
  EXPECT_TRUE(document.canvasFrame);
  // Stops here on a wrong count, as the indexing below would otherwise run past the end.
  ASSERT_EQ(document.strokes.size(), 2u);
  EXPECT_EQ(document.strokes[0].finish, PaintStrokeFinish::ink);
  EXPECT_FALSE(document.strokes[0].glossy);
  EXPECT_EQ(document.strokes[1].finish, PaintStrokeFinish::ink);
  EXPECT_FALSE(document.strokes[1].isEraser);
  EXPECT_EQ(document.strokes[1].start.x, 5);

  // Only an exact false turns the flags off; colours keep their low 32 bits.
  stored["glossyBrush"] = false;
  // The text "false" is not the value false, so the frame stays on.
  stored["canvasFrame"] = "false";
  // The low 32 bits of -1 are all ones, giving 0xFFFFFFFF. The stroke colour below has a ninth hex
  // digit, and dropping it turns 0x1FF000000 into 0xFF000000.
  stored["canvasColor"] = -1;
  stored["strokes"][0]["color"] = 0x1FF000000LL;
  document = decodePaintDocument(stored.dump());
  EXPECT_FALSE(document.glossyBrush);
  EXPECT_TRUE(document.canvasFrame);
  EXPECT_EQ(document.canvasColor, 0xFFFFFFFFu);
  EXPECT_EQ(document.strokes[0].color, 0xFF000000u);
}

TEST(PaintDocument, IsWrittenInTheStoredOrderAndReadsBackTheSame) {
  // The fractions 2.5, 0.5 and 1.5 are exact in binary, so the comparison after reading back needs
  // no tolerance. The quotes in the title have to come out escaped.
  DiroPaintDocument document{
      .title = "Night \"harbour\"",
      .paletteName = "The Starry Night",
      .strokes = {{.start = {1, 2.5}, .end = {3, 4}, .color = 0xFF800080, .size = 8, .opacity = 0.5,
                   .isEraser = true, .glossy = false, .finish = PaintStrokeFinish::marker}},
      .canvasColor = 0xFFFDFBF5,
      .canvasSize = {300, 225},
      .pixelRatio = 1.5,
      .glossyBrush = false,
      .canvasFrame = true,
  };
  const std::string text = encodePaintDocument(document);
  // Compares the text character by character, so the member order is part of the format. Whole
  // coordinates and sizes keep their ".0", while the version and the colours are written as
  // integers.
  EXPECT_EQ(text,
            R"({"version":1,"title":"Night \"harbour\"","paletteName":"The Starry Night","canvasColor":4294835189,)"
            R"("canvasWidth":300.0,"canvasHeight":225.0,"pixelRatio":1.5,"glossyBrush":false,"canvasFrame":true,)"
            R"("strokes":[{"sx":1.0,"sy":2.5,"ex":3.0,"ey":4.0,"color":4286578816,"size":8.0,"opacity":0.5,)"
            R"("isEraser":true,"glossy":false,"finish":"marker"}]})");
  EXPECT_EQ(decodePaintDocument(text), document);
}

}  // namespace
}  // namespace diro::paint
