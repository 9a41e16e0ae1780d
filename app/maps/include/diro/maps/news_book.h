#pragma once

// A story as a book for the paged reader: its attribution first, then its paragraphs.

#include <diro/maps/news_records.h>
#include <diro/university/zuvo_book.h>

namespace diro::maps {

university::ZuvoBook toBook(const DiroNewsArticle& article);

}  // namespace diro::maps
