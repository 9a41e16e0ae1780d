#pragma once

// Which files the plain file manager and the file viewer can show, and how: by the text after
// the last "." of the whole path, lower-cased (a path without "." has no extension, so a dot
// in a folder name with none in the file name matches nothing).
//
// text: txt md json csv log yaml yml xml html htm css dart py js ts c cc cpp h hpp sh conf ini
// toml; pdf: pdf; image: png jpg jpeg gif webp bmp; media: what isDiroPlayableMedia accepts;
// everything else is unsupported.
//
// isDiroPlayableMedia: what the native media player plays (DiroNativeMediaPolicy's audio and
// video, or a video diroCanRenderVideo renders). diroDefaultMediaPath: the song that ships
// with the system, "assets/media/default-song.mp3" in the asset bundle, whether or not the
// file is there.

#include <cstdint>
#include <string>
#include <string_view>

namespace diro::files {

enum class DiroFileKind { text, pdf, image, media, unsupported };

DiroFileKind fileKind(std::string_view path);

bool isDiroPlayableMedia(std::string_view path);

std::string diroDefaultMediaPath();

// The colour of an entry's icon outside a presentation: the sum of the name's UTF-16 code
// units modulo 4 picks purple, blue, amber or red (ARGB).
std::uint32_t diroEntryColor(std::string_view name);

}  // namespace diro::files
