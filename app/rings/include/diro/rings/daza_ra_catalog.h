#pragma once

// What the account page reads out of the provider's tool replies: the products of a catalog
// search (however deeply the reply nests them) and the facts of a product's details that the
// user reviews before an invoice. Both walks are bounded in depth and in count, so a reply of
// any shape gives a short, finite answer.

#include <diro/platform/json.h>

#include <string>
#include <vector>

namespace diro::rings {

inline constexpr int kDazaRaCatalogDepth = 8;
inline constexpr std::size_t kDazaRaCatalogProducts = 100;
inline constexpr int kDazaRaFactDepth = 6;
inline constexpr std::size_t kDazaRaFactLines = 80;

// The first of "product_id", "id" and "slug" that is present and not null, as text; "" when
// none is.
std::string dazaRaProductId(const platform::OrderedJson& product);
// The product's "name", else its "product_name", else "".
std::string dazaRaProductName(const platform::OrderedJson& product);

// Every object with a product id and a string "name" or "product_name", found in lists and in
// the member values of other objects, at most 8 levels down; the first 100, in reply order.
std::vector<platform::OrderedJson> dazaRaCatalog(const platform::OrderedJson& value, int depth = 0);

// The review lines of a details reply: each member whose key is a fact key becomes
// "<key with blanks>: <value>" (unless the value reads empty); other objects and lists are
// walked, at most 6 levels down and 40 entries of a list; the first 80 lines.
std::vector<std::string> dazaRaReviewFacts(const platform::OrderedJson& value, int depth = 0);
// A value as review text: strings, numbers and booleans as written; lists joined with "; "
// (empty ones dropped, the first 40); objects as "<key> <value>" pairs joined with "; " (the
// first 30); nothing below 5 levels.
std::string dazaRaFactValue(const platform::OrderedJson& value, int depth = 0);

}  // namespace diro::rings
