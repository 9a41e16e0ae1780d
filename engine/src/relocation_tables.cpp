#include "diro_engine/relocation_tables.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#ifndef DT_RELRSZ
#define DT_RELRSZ 35
#endif
#ifndef DT_RELR
#define DT_RELR 36
#endif

namespace diro::engine {
namespace {

struct Segment {
  std::uintptr_t begin;
  std::uintptr_t end;
};

// What one loaded object's program headers say, offsets from its load address.
struct ObjectLayout {
  std::uintptr_t base = 0;
  const ElfW(Dyn)* dynamic = nullptr;
  std::vector<Segment> readOnlyLoads;
  std::vector<Segment> allLoads;
  std::vector<Segment> relocatedReadOnly;  // PT_GNU_RELRO: written by the loader, then sealed
};

std::optional<ObjectLayout> layoutOf(std::uintptr_t base) {
  struct Search {
    std::uintptr_t base;
    std::optional<ObjectLayout> found;
  } search{base, std::nullopt};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& search = *static_cast<Search*>(data);
        if (info->dlpi_addr != search.base || info->dlpi_phnum == 0) return 0;
        ObjectLayout layout;
        layout.base = info->dlpi_addr;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& header = info->dlpi_phdr[i];
          const Segment segment{header.p_vaddr, header.p_vaddr + header.p_memsz};
          if (header.p_type == PT_DYNAMIC) {
            layout.dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + header.p_vaddr);
          } else if (header.p_type == PT_LOAD) {
            layout.allLoads.push_back(segment);
            if (!(header.p_flags & PF_W)) layout.readOnlyLoads.push_back(segment);
          } else if (header.p_type == PT_GNU_RELRO) {
            layout.relocatedReadOnly.push_back(segment);
          }
        }
        search.found = std::move(layout);
        return 1;
      },
      &search);
  return search.found;
}

bool within(const std::vector<Segment>& segments, std::uintptr_t begin, std::uintptr_t end) {
  return std::any_of(segments.begin(), segments.end(),
                     [&](const Segment& segment) { return segment.begin <= begin && end <= segment.end; });
}

bool overlaps(const std::vector<Segment>& segments, std::uintptr_t begin, std::uintptr_t end) {
  return std::any_of(segments.begin(), segments.end(),
                     [&](const Segment& segment) { return begin < segment.end && segment.begin < end; });
}

// The dynamic section's addresses are offsets in the file; the loader adds the load address to
// them in place on most systems, not on those whose dynamic section is read-only. Either way
// the offset is the value that falls inside the object's segments.
std::optional<std::uintptr_t> offsetOf(const ObjectLayout& layout, std::uintptr_t value) {
  const bool asAddress = value >= layout.base && within(layout.allLoads, value - layout.base, value - layout.base + 1);
  const bool asOffset = within(layout.allLoads, value, value + 1);
  if (asAddress == asOffset) return std::nullopt;  // neither, or too close to tell
  return asAddress ? value - layout.base : value;
}

}  // namespace

std::vector<std::uintptr_t> loadedObjectBases() {
  std::vector<std::uintptr_t> bases;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        static_cast<std::vector<std::uintptr_t>*>(data)->push_back(info->dlpi_addr);
        return 0;
      },
      &bases);
  return bases;
}

std::vector<PageRange> relocationTablePages(std::uintptr_t base) {
  const std::optional<ObjectLayout> layout = layoutOf(base);
  if (!layout || !layout->dynamic) return {};
  struct Table {
    std::uintptr_t address = 0;
    std::uintptr_t size = 0;
  } rela, rel, plt, relr;
  for (const ElfW(Dyn)* entry = layout->dynamic; entry->d_tag != DT_NULL; ++entry) {
    switch (entry->d_tag) {
      case DT_TEXTREL:
        return {};
      case DT_FLAGS:
        if (entry->d_un.d_val & DF_TEXTREL) return {};
        break;
      case DT_RELA: rela.address = entry->d_un.d_ptr; break;
      case DT_RELASZ: rela.size = entry->d_un.d_val; break;
      case DT_REL: rel.address = entry->d_un.d_ptr; break;
      case DT_RELSZ: rel.size = entry->d_un.d_val; break;
      case DT_JMPREL: plt.address = entry->d_un.d_ptr; break;
      case DT_PLTRELSZ: plt.size = entry->d_un.d_val; break;
      case DT_RELR: relr.address = entry->d_un.d_ptr; break;
      case DT_RELRSZ: relr.size = entry->d_un.d_val; break;
      default: break;
    }
  }
  std::vector<Segment> tables;
  for (const Table& table : {rela, rel, plt, relr}) {
    if (!table.address || !table.size) continue;
    const std::optional<std::uintptr_t> offset = offsetOf(*layout, table.address);
    if (!offset) continue;
    tables.push_back({*offset, *offset + table.size});
  }
  std::sort(tables.begin(), tables.end(), [](const Segment& a, const Segment& b) { return a.begin < b.begin; });
  // Tables that follow one another (the linker puts the general and the call tables side by
  // side, aligned to 8 bytes) make one range, so the page they share goes too.
  constexpr std::uintptr_t kAlignmentGap = 16;
  std::vector<Segment> merged;
  for (const Segment& table : tables) {
    if (!merged.empty() && table.begin <= merged.back().end + kAlignmentGap) {
      merged.back().end = std::max(merged.back().end, table.end);
    } else {
      merged.push_back(table);
    }
  }
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  std::vector<PageRange> pages;
  for (const Segment& range : merged) {
    // Only pages the loader never wrote: a written page of a private mapping would lose what
    // was written.
    if (!within(layout->readOnlyLoads, range.begin, range.end)) continue;
    if (overlaps(layout->relocatedReadOnly, range.begin, range.end)) continue;
    const std::uintptr_t begin = (layout->base + range.begin + page - 1) / page * page;
    const std::uintptr_t end = (layout->base + range.end) / page * page;
    if (begin < end) pages.push_back({begin, end});
  }
  return pages;
}

std::size_t releaseRelocationTablesSince(const std::vector<std::uintptr_t>& before) {
  std::size_t released = 0;
  for (std::uintptr_t base : loadedObjectBases()) {
    if (std::find(before.begin(), before.end(), base) != before.end()) continue;
    for (const PageRange& range : relocationTablePages(base)) {
      if (madvise(reinterpret_cast<void*>(range.begin), range.end - range.begin, MADV_DONTNEED) == 0) {
        released += range.end - range.begin;
      }
    }
  }
  return released;
}

}  // namespace diro::engine
