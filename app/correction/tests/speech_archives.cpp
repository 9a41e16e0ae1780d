/*
 * Produces the bytes of zip and gzip archives for tests, including damaged ones. zipOf writes a
 * real archive to a temporary directory and reads it back, modelEntries supplies the entries of a
 * small model, and `corrupted` alters finished bytes. An entry meant for `corrupted` must be
 * marked as stored before zipOf runs, because its text has to appear unchanged in the archive.
 */
#include "speech_archives.h"

#include <diro/testing/temporary_directory.h>

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace diro::correction::testing {

std::string zipOf(const std::vector<ArchiveEntry>& entries) {
  diro::testing::TemporaryDirectory scratch("speech-zip");
  const std::filesystem::path file = scratch / "model.zip";
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot create a zip");
  for (const ArchiveEntry& entry : entries) {
    zip_int64_t index = -1;
    if (entry.kind == ArchiveEntry::Kind::directory) {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // libzip reads the buffer when the archive is closed; `entries` outlives that.
      zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
      // With the overwrite flag, a repeated file name replaces the earlier entry instead of
      // failing.
      index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
      // The archive owns the source once it is added; after a failure it still belongs to the
      // caller.
      if (index < 0) zip_source_free(source);
    }
    if (index < 0) throw std::runtime_error("cannot add " + entry.name + ": " + zip_strerror(archive));
    if (entry.kind == ArchiveEntry::Kind::symbolicLink) {
      // Unix keeps the file type and mode in the upper 16 bits of the external attributes, so
      // 0xA1FF becomes 0xA1FF0000. The entry's content serves as the link's target.
      zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    if (entry.stored) zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
  }
  // libzip writes the file here, so it can be read back only after this call.
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write the zip");
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<ArchiveEntry> modelEntries(const std::vector<std::string>& utterances) {
  std::string script;
  // One utterance per line, the last one ended by a newline too; an empty list gives an empty
  // script.
  for (const std::string& line : utterances) script += line + "\n";
  return {
      {kModelName + "/", "", ArchiveEntry::Kind::directory},
      {kModelName + "/am/", "", ArchiveEntry::Kind::directory},
      {kModelName + "/am/final.mdl", std::string(4096, 'm')},
      {kModelName + "/conf/model.conf", "--sample-frequency=16000\n"},
      {kModelName + "/standin-script", script},
  };
}

std::string corrupted(std::string zip, const std::string& marker) {
  // Takes the first match in the whole archive, entry names included, so the marker should occur
  // nowhere before the content meant.
  const std::size_t at = zip.find(marker);
  if (at == std::string::npos) throw std::runtime_error("the marker is not stored in the zip");
  // Flipping one bit surely changes the byte but keeps the length, so the archive's offsets still
  // hold: 'm' becomes 'M'.
  zip[at] = static_cast<char>(zip[at] ^ 0x20);
  return zip;
}

std::string gzipOf(const std::string& bytes) {
  z_stream stream{};
  // 15 selects the 32 KiB window, and the added 16 asks for a gzip header and trailer instead of
  // zlib's.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("no gzip");
  }
  // Room for the worst case, so that the single deflate call with Z_FINISH can write everything.
  std::string out(deflateBound(&stream, bytes.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // Cuts the buffer from its worst-case size to the bytes actually written.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace diro::correction::testing
