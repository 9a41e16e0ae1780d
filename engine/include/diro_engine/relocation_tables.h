#pragma once

// The relocation tables of shared libraries opened with immediate binding. The dynamic loader
// reads each table once, while it binds the library, and never again; the pages stay mapped in
// the process all the same (5.6 MB for the application library: 235,000 relocations, most
// of them for its vtables). They lie in a read-only part of the library's file mapping, so giving
// them back loses nothing: should anything read them again, they come back from the file.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace diro::engine {

struct PageRange {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
};

// The load addresses of the objects loaded in the process now.
std::vector<std::uintptr_t> loadedObjectBases();

// The whole pages that the relocation tables of the object loaded at `base` cover, where they
// lie in a read-only, not-relocated part of its mapping. None for an object whose code is
// relocated in place (its pages were written) or that is not loaded.
std::vector<PageRange> relocationTablePages(std::uintptr_t base);

// Gives back the pages of the relocation tables of every object loaded since `before` was
// taken; only for objects bound when they were loaded (RTLD_NOW): lazy binding reads its
// table at each first call. Returns the bytes given back.
std::size_t releaseRelocationTablesSince(const std::vector<std::uintptr_t>& before);

}  // namespace diro::engine
