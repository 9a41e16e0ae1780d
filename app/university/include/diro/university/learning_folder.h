#pragma once

// One page of a folder as the Redez Azedaruz document browser lists it: its entries in the order
// the file system gives them (no sorting), without following links, leaving out names that
// begin with "." and everything that is neither a folder nor a regular file, and of the files
// only the documents the worker reads (txt, text, md, doc, docx, pdf, in any case). Pages hold
// 200 entries; the listing looks one entry further to tell whether there is a next page.
//
//   LearningFolderPage shown = listLearningFolder("/home/me/Documents", 0);   // on a worker
//
// An unreadable folder throws std::filesystem::filesystem_error.

#include <string>
#include <string_view>
#include <vector>

namespace diro::university {

inline constexpr int kLearningFolderPageSize = 200;

struct LearningFolderEntry {
  std::string name;
  std::string path;
  bool folder = false;
  bool operator==(const LearningFolderEntry&) const = default;
};

struct LearningFolderPage {
  std::vector<LearningFolderEntry> entries;
  bool hasNext = false;
};

// Whether a file of this name is offered: its extension (after its last ".") in lower case is
// one of the documents' (a name without "." has none).
bool isLearningDocumentName(std::string_view name);

LearningFolderPage listLearningFolder(const std::string& folder, int page);

}  // namespace diro::university
