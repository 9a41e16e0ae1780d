#pragma once

// What the Codex reader and bookshelf page take besides what they show: whose shelf it is (the
// owner callback), where the 3D models come from and where the shelves are kept. The catalogue
// passes its own on to every reader and bookshelf page it opens, and they pass them on again.

#include <diro/codex/codex_bookshelf.h>
#include <diro/codex/pages/codex_model_screen.h>

#include <functional>
#include <string>

namespace diro::codex {

// The signed-in user's id, or the empty text when nobody is signed in.
using DiroCodexOwner = std::function<std::string()>;

struct DiroCodexPageDependencies {
  DiroCodexModelScreenDependencies models;
  // By default the application's preference store.
  DiroCodexBookshelfDependencies bookshelf;
};

}  // namespace diro::codex
