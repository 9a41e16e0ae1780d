#pragma once

// The Zarizud teacher's material: the paragraphs of the packaged study books
// ("assets/zuvo_books/index.json" and one file per book), read once per process, and the payload
// that sends a question with the one or two paragraphs that match it best.
//
//   std::string text = co_await diroZarizudMaterialLoader().payload(question);

#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace diro::boost {

using DiroZarizudParagraphs = std::shared_ptr<const std::vector<std::string>>;
// Reads one packaged asset by name (AssetBundle::read in the application).
using DiroAssetReader = std::function<platform::Task<std::string>(std::string name)>;

class DiroZarizudMaterialLoader {
 public:
  // Nothing: the application's asset bundle.
  explicit DiroZarizudMaterialLoader(DiroAssetReader read = {});

  // "Question: ..., Relevant material: ..." for the Zarizud endpoint. A blank question fails
  // before anything is read; a failed load is forgotten, so the next question loads again.
  platform::Task<std::string> payload(std::string question);
  // The paragraphs in material order (index order, block order, order inside a block).
  platform::Task<DiroZarizudParagraphs> load();

 private:
  platform::Task<DiroZarizudParagraphs> readAll();
  platform::Task<std::string> readBook(std::string name);

  DiroAssetReader read_;
  DiroZarizudParagraphs loaded_;
  platform::SharedPending<DiroZarizudParagraphs> loading_;
  // Each book's text is read once per loader, even when a later book fails the load.
  std::map<std::string, std::string> books_;
};

// The loader the application shares.
DiroZarizudMaterialLoader& diroZarizudMaterialLoader();

// The question with its best one or two paragraphs; StateError "Write an investing question
// first." for a blank question and the "couldn't find" sentence when nothing matches.
std::string diroZarizudSourcePayload(std::string_view question,
                                     const std::vector<std::string>& paragraphs);

}  // namespace diro::boost
