/*
 * Turns a parsed JSON edition into a ZuvoBook, or throws FormatError on the first check that
 * fails, so no partly filled book is returned. Blocks are read before sections because each
 * section points at a block by index, and that index can be checked only once the block count is
 * known.
 */
#include <diro/university/zuvo_book.h>

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

namespace diro::university {
namespace {

using platform::Json;

const Json& memberOf(const Json& object, const char* key) {
  // Static, so the returned reference outlives the call. Being null, it fails the callers' type
  // checks, which makes a missing key equal to a wrong type.
  static const Json kAbsent;
  auto found = object.find(key);
  return found == object.end() ? kAbsent : *found;
}

const Json& objectList(const Json& object, const char* key) {
  const Json& list = memberOf(object, key);
  if (!list.is_array()) throw FormatError("Invalid book edition");
  for (const Json& entry : list) {
    if (!entry.is_object()) throw FormatError("Invalid book edition");
  }
  return list;
}

}  // namespace

ZuvoBook ZuvoBook::fromJson(const Json& object) {
  const Json& version = memberOf(object, "version");
  const Json& readingId = memberOf(object, "readingId");
  const Json& title = memberOf(object, "title");
  // Compared as a double, so 1 and 1.0 both pass.
  if (!version.is_number() || version.get<double>() != 1 || !readingId.is_string() || !title.is_string()) {
    throw FormatError("Invalid book edition");
  }
  ZuvoBook book;
  book.readingId = readingId.get<std::string>();
  book.title = title.get<std::string>();
  for (const Json& entry : objectList(object, "blocks")) {
    const Json& text = memberOf(entry, "text");
    if (!text.is_string() || platform::diroTrimmedText(text.get_ref<const std::string&>()).empty()) {
      throw FormatError("Empty book block");
    }
    const Json& type = memberOf(entry, "type");
    // The text is stored untrimmed; a missing or non-string type is accepted as a non-heading.
    book.blocks.push_back({text.get<std::string>(), type.is_string() && type.get_ref<const std::string&>() == "heading"});
  }
  if (book.blocks.empty()) throw FormatError("Empty book");
  const auto blockCount = static_cast<std::int64_t>(book.blocks.size());
  for (const Json& entry : objectList(object, "sections")) {
    const Json& block = memberOf(entry, "block");
    const Json& sectionTitle = memberOf(entry, "title");
    // Unsigned values are compared in their own type first, so a huge one is refused before the
    // conversion to int64. With 3 blocks, 0 to 2 pass, while 3, -1 and 1.0 throw.
    const bool integral = block.is_number_integer() &&
                          (!block.is_number_unsigned() || block.get<std::uint64_t>() < static_cast<std::uint64_t>(blockCount));
    if (!integral || !sectionTitle.is_string() || block.get<std::int64_t>() < 0 || block.get<std::int64_t>() >= blockCount) {
      throw FormatError("Invalid contents target");
    }
    book.sections.push_back({sectionTitle.get<std::string>(), block.get<std::int64_t>()});
  }
  return book;
}

}  // namespace diro::university
