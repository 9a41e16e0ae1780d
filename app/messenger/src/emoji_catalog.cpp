/*
 * Holds two fixed tables of emoji, one of short animations and one of single faces, each built on
 * its function's first call and handed out by const reference from then on. Sequences with
 * invisible joiners or variation selectors are spelled as escapes, some as named constants and
 * some in place, which keeps those characters visible in the source.
 */
#include <diro/messenger/emoji_catalog.h>

namespace diro::messenger {

namespace {

// Sequences spelled out, since they are several code points each.
const std::string kFaceExhaling = "\U0001F62E\u200D\U0001F4A8";
// U+FE0F asks for the emoji form of a character that may otherwise be drawn as plain text.
const std::string kDove = "\U0001F54A\uFE0F";
const std::string kRedHeart = "\u2764\uFE0F";
// U+200D joins the red heart and the fire into one glyph: 3 + 3 + 3 + 4 = 13 bytes of UTF-8, so
// neither bytes nor code points count emoji.
const std::string kHeartOnFire = "\u2764\uFE0F\u200D\U0001F525";

}  // namespace

// Each preset is a lower-case key, a title and three or five frames that read the same backwards,
// so a repeat starts on the frame it ended with. These counts fit the two to five frames
// DiroEmojiWire::encode accepts. The first call copies the constants above, so it must come after
// they are initialized.
const std::vector<DiroEmojiAnimation>& diroEmojiAnimations() {
  static const std::vector<DiroEmojiAnimation> presets = {
      {"happy_bounce", "Happy Bounce", {"🙂", "😊", "😄", "😊", "🙂"}},
      {"laugh_loop", "Laugh Loop", {"😄", "😁", "😂", "😁", "😄"}},
      {"big_laugh", "Big Laugh", {"😆", "😂", "🤣", "😂", "😆"}},
      {"wink", "Wink", {"😊", "😉", "😊"}},
      {"love_pulse", "Love Pulse", {"😊", "🥰", "😍", "🥰", "😊"}},
      {"angel_glow", "Angel Deze", {"😊", "😇", "😊"}},
      {"deep_thinking", "Deep Thinking", {"🤨", "🤔", "🧐", "🤔", "🤨"}},
      {"side_eye", "Side Eye", {"😐", "🙄", "😐"}},
      {"shock", "Shock", {"😮", "😲", "😮"}},
      {"mind_blown", "Mind Blown", {"😲", "🤯", "😲"}},
      {"cry", "Cry", {"🥺", "😢", "😭", "😢", "🥺"}},
      {"heavy_cry", "Heavy Cry", {"😢", "😭", "😭", "😭", "😢"}},
      {"sleep", "Sleep", {"😪", "😴", "😪"}},
      {"snore", "Snore", {"😴", "💤", "😴"}},
      {"angry_pulse", "Angry Pulse", {"😠", "😡", "😠"}},
      {"furious", "Furious", {"😠", "😡", "🤬", "😡", "😠"}},
      {"cool", "Cool", {"🙂", "😎", "🙂"}},
      {"fire_face", "Fire Face", {"😤", "🔥", "😤"}},
      {"shiver", "Shiver", {"🥶", "😬", "🥶"}},
      {"hot", "Hot", {"🥵", kFaceExhaling, "🥵"}},
      {"sick", "Sick", {"😷", "🤒", "😷"}},
      {"prayer", "Prayer", {"🙏", "✨", "🙏"}},
      {"prayer_glow", "Prayer Deze", {"🙏", "✨", kDove, "✨", "🙏"}},
      {"holy_light", "Holy Light", {"✨", "😇", "✨"}},
      {"heart_pulse", "Heart Pulse", {kRedHeart, "🩷", kRedHeart}},
      {"burning_heart", "Burning Heart", {kRedHeart, kHeartOnFire, kRedHeart}},
      {"sparkle", "Sparkle", {"✨", "⭐", "✨"}},
      {"twinkle", "Twinkle", {"⭐", "🌟", "⭐"}},
      {"fire_flicker", "Fire Flicker", {"🔥", "✨", "🔥"}},
      {"lightning", "Lightning", {"⚡", "✨", "⚡"}},
      {"wave", "Wave", {"🌊", "💦", "🌊"}},
      {"rocket_launch", "Rocket Launch", {"🔥", "🚀", "✨", "🚀", "🔥"}},
      {"orbit", "Orbit", {"⭐", "✨", "💫", "✨", "⭐"}},
      {"dazara", "Dazara", {"🌎", "💫", "🪐", "💫", "🌎"}},
      {"celebration", "Celebration", {"🎉", "✨", "🎉"}},
      {"trophy", "Trophy", {"🏆", "✨", "🏆"}},
      {"diamond", "Diamond", {"💎", "✨", "💎"}},
  };
  return presets;
}

// Callers share this one vector, so the order written here is the order they see.
const std::vector<std::string>& diroEmojiFaces() {
  static const std::vector<std::string> faces = {
      "😀", "😃", "😄", "😁", "😆", "😅", "😂", "🤣", "😊", "😇", "🙂", "🙃", "😉", "😌", "😍",
      "🥰", "😘", "😗", "😙", "😚", "😋", "😛", "😝", "😜", "🤪", "🤨", "🧐", "🤓", "😎", "🥸",
      "🤩", "🥳",
      "\U0001F642\u200D\u2195\uFE0F",  // head shaking vertically
      "😏", "😒",
      "\U0001F642\u200D\u2194\uFE0F",  // head shaking horizontally
      "😞", "😔", "😟", "😕", "🙁",
      "\u2639\uFE0F",  // frowning face
      "😣", "😖", "😫", "😩", "🥺", "😢", "😭", "😤", "😠", "😡", "🤬", "🤯", "😳", "🥵", "🥶",
      "😱", "😨", "😰", "😥", "😓", "🤗", "🤔", "🫣", "🤭", "🫢", "🫡", "🤫", "🫠", "😶", "😐",
      "😑", "😬", "🙄", "😯", "😦", "😧", "😮", "😲", "🥱", "😴", "🤤", "😪", "😵",
      "\U0001F635\u200D\U0001F4AB",  // face with spiral eyes
      "🫨",
  };
  return faces;
}

}  // namespace diro::messenger
