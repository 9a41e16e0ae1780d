/*
 * Lays out a news article as a book for reading: a headline and attribution blocks first, then the
 * paragraphs, with two sections pointing into the block list by index.
 */
#include <diro/maps/news_book.h>

namespace diro::maps {

university::ZuvoBook toBook(const DiroNewsArticle& article) {
  university::ZuvoBook book;
  book.readingId = "news_" + article.id;
  book.title = article.headline;
  book.blocks.push_back({article.headline, true});
  book.blocks.push_back({article.credit(), false});
  book.blocks.push_back({article.modeLabel(), false});
  if (article.publishedAt) book.blocks.push_back({"Published " + newsDate(*article.publishedAt), false});
  book.blocks.push_back({"Original article: " + article.sourceUrl, false});
  if (article.contentMode == DiroNewsContentMode::licensedFullText && article.permissionEvidence) {
    book.blocks.push_back({"Republication permission: " + *article.permissionEvidence, false});
  }
  // Must be taken before the paragraphs are added. It is 4 without a date or permission line and 6
  // with both.
  const auto firstParagraph = static_cast<std::int64_t>(book.blocks.size());
  for (const std::string& paragraph : article.paragraphs) book.blocks.push_back({paragraph, false});
  // Index 1 is the credit, just after the headline.
  book.sections.push_back({"Source and attribution", 1});
  book.sections.push_back({article.modeLabel(), firstParagraph});
  return book;
}

}  // namespace diro::maps
