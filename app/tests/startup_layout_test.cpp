// The application library lays out the functions that run at start-up together
// (app/startup_functions.txt), so that the code the kernel maps around the first touches is
// start-up code. This reads the built library's symbol table: were the ordering lost (a
// linker that ignores it, a section name the list no longer matches), the functions would lie
// spread over the whole code again, and the start-up's memory would grow without any test of
// behaviour noticing.

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Function {
  std::uint64_t address = 0;
  std::uint64_t size = 0;
};

// The defined functions of an ELF64 file's symbol table, by name.
class FunctionTable {
 public:
  explicit FunctionTable(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size > static_cast<off_t>(sizeof(Elf64_Ehdr))) {
      size_ = static_cast<std::size_t>(info.st_size);
      void* mapped = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (mapped != MAP_FAILED) bytes_ = static_cast<const unsigned char*>(mapped);
    }
    close(fd);
    if (bytes_) read();
  }
  ~FunctionTable() {
    if (bytes_) munmap(const_cast<unsigned char*>(bytes_), size_);
  }
  FunctionTable(const FunctionTable&) = delete;
  FunctionTable& operator=(const FunctionTable&) = delete;

  const std::map<std::string, Function>& functions() const { return functions_; }

 private:
  bool inside(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  void read() {
    Elf64_Ehdr header;
    std::memcpy(&header, bytes_, sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return;
    if (header.e_shentsize != sizeof(Elf64_Shdr) ||
        !inside(header.e_shoff, std::uint64_t(header.e_shnum) * sizeof(Elf64_Shdr))) {
      return;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), bytes_ + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& table : sections) {
      if (table.sh_type != SHT_SYMTAB || table.sh_link >= sections.size()) continue;
      const Elf64_Shdr& names = sections[table.sh_link];
      if (!inside(table.sh_offset, table.sh_size) || !inside(names.sh_offset, names.sh_size)) continue;
      for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= table.sh_size; at += sizeof(Elf64_Sym)) {
        Elf64_Sym symbol;
        std::memcpy(&symbol, bytes_ + table.sh_offset + at, sizeof symbol);
        if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF || symbol.st_size == 0 ||
            symbol.st_name >= names.sh_size) {
          continue;
        }
        const char* name = reinterpret_cast<const char*>(bytes_ + names.sh_offset + symbol.st_name);
        const std::size_t length = strnlen(name, names.sh_size - symbol.st_name);
        functions_.emplace(std::string(name, length), Function{symbol.st_value, symbol.st_size});
      }
    }
  }

  const unsigned char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::map<std::string, Function> functions_;
};

std::vector<std::string> listedFunctions() {
  std::vector<std::string> names;
  std::ifstream list(STARTUP_FUNCTIONS_LIST);
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line[0] != '#') names.push_back(line);
  }
  return names;
}

TEST(StartupLayoutTest, TheStartUpFunctionsLieTogetherInTheLibrary) {
  const std::vector<std::string> listed = listedFunctions();
  ASSERT_GT(listed.size(), 100u) << STARTUP_FUNCTIONS_LIST;
  FunctionTable table(APPLICATION_LIBRARY);
  ASSERT_GT(table.functions().size(), listed.size()) << "no symbol table in " << APPLICATION_LIBRARY;

  std::map<std::uint64_t, std::uint64_t> found;  // address -> size; aliases share one place
  std::size_t named = 0;
  for (const std::string& name : listed) {
    if (auto at = table.functions().find(name); at != table.functions().end()) {
      found[at->second.address] = at->second.size;
      ++named;
    }
  }
  // A list made before later changes misses some names and names some gone; most still hold.
  ASSERT_GE(named * 2, listed.size())
      << "most of the start-up list names functions the library no longer has: make it again with "
         "scripts/startup_order.sh";

  std::uint64_t code = 0;
  for (const auto& [address, size] : found) code += size;
  // The most start-up code that any stretch a quarter longer than all of it holds. Laid out
  // together it is nearly all (functions are aligned, and a few are not where the list says:
  // static initialisers of files with the same name in two directories); in the order of the
  // objects on the command line it is about a third.
  const std::uint64_t stretch = code + code / 4;
  std::uint64_t best = 0;
  std::uint64_t inside = 0;
  for (auto first = found.begin(), last = found.begin(); last != found.end(); ++last) {
    inside += last->second;
    while (last->first + last->second - first->first > stretch) {
      inside -= first->second;
      ++first;
    }
    best = std::max(best, inside);
  }
  EXPECT_GE(best * 5, code * 4) << "of the " << found.size() << " start-up functions' " << code
                                << " bytes, at most " << best << " lie within " << stretch << " bytes of each other";
}

}  // namespace
