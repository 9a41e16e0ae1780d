#pragma once

// A local recording as a byte stream, read from start to end in chunks.

#include <diro/cloud/byte_stream.h>

#include <memory>
#include <string>

namespace diro::wellbeing {

// FileSystemError at the first read when the file cannot be opened.
std::shared_ptr<cloud::DiroByteStream> diroVeriVudeFileStream(std::string path);

}  // namespace diro::wellbeing
