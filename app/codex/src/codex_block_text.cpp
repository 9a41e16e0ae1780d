/*
 * Reduces loosely shaped JSON blocks to plain text and makes blocks from text again.
 * codexBlockText chooses the text by block type and falls back to flattening other members.
 * reflowProse builds on it to rejoin wrapped lines, and codexPieceBlock puts a piece of text into
 * a copy of its source block.
 */
#include <diro/accounts/ostrel_shared_helpers.h>
#include <diro/codex/codex_reading_pages.h>

#include "codex_json_readers.h"
#include "codex_text.h"

#include <algorithm>

namespace diro::codex {

namespace {

std::string flatten(const OrderedJson& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  if (value.is_array()) return accounts::ostrelJoinMapped(value, flatten, "\n");
  if (value.is_object()) {
    // A non-null "text" stands for the whole object. Otherwise the other values are joined in
    // stored order without "type", so {"type":"row","a":"x","b":"y"} gives "x" and "y" on two
    // lines.
    const OrderedJson& text = detail::member(value, "text");
    if (!text.is_null()) return flatten(text);
    std::vector<const OrderedJson*> kept;
    for (auto item = value.begin(); item != value.end(); ++item) {
      if (item.key() != "type") kept.push_back(&item.value());
    }
    return accounts::ostrelJoinMapped(kept, [](const OrderedJson* kept) { return flatten(*kept); },
                                      "\n");
  }
  return detail::textForm(value);
}

}  // namespace

std::string codexBlockText(const DiroCodexBlock& block) {
  const OrderedJson& source = block.source();
  const OrderedJson& items = detail::member(source, "items");
  if (block.type() == "list" && items.is_array()) {
    return accounts::ostrelJoinMapped(
        items, [](const OrderedJson& item) { return "\u2022 " + flatten(item); }, "\n");
  }
  std::string text = block.text();
  if (text.empty()) {
    // The first non-null member ends the search, even if it flattens to an empty string.
    for (const char* key : {"items", "lines", "rows", "content", "paragraphs"}) {
      const OrderedJson& fallback = detail::member(source, key);
      if (!fallback.is_null()) {
        text = flatten(fallback);
        break;
      }
    }
  }
  const OrderedJson& url = detail::member(source, "url");
  if (block.type() == "source-link" && url.is_string()) return text + "\n" + url.get<std::string>();
  return text;
}

DiroCodexTextStyle codexReadingStyle(const DiroCodexBlock& block, std::uint32_t color) {
  // Matches anywhere in the type, so "subheading" counts as a heading too.
  const bool heading = block.type().find("heading") != std::string::npos;
  DiroCodexTextStyle style;
  style.color = color;
  style.fontSize = heading ? 25 : 20;
  style.fontWeight = heading ? 700 : 400;
  return style;
}

// Items and url are nulled because codexBlockText would otherwise return a list's full items
// instead of the piece, and would add a source link's address to each piece.
DiroCodexBlock codexPieceBlock(const DiroCodexBlock& source, const std::string& text) {
  OrderedJson object = source.source().is_object() ? source.source() : OrderedJson::object();
  object["text"] = text;
  object["items"] = nullptr;
  object["url"] = nullptr;
  return DiroCodexBlock::fromJson(object);
}

std::vector<DiroCodexBlock> reflowProse(const std::vector<DiroCodexBlock>& blocks) {
  // Source line breaks: runs of line breaks with the spaces and tabs around them.
  std::vector<DiroCodexBlock> reflowed;
  reflowed.reserve(blocks.size());
  for (const DiroCodexBlock& block : blocks) {
    if (block.type() != "paragraph" && block.type() != "page") {
      reflowed.push_back(block);
      continue;
    }
    const std::string text = codexBlockText(block);
    std::string joined;
    std::size_t copied = 0;
    for (const detail::LineBreakRun& match : detail::lineBreakRuns(text)) {
      joined.append(text, copied, match.start - copied);
      const std::string run = text.substr(match.start, match.length);
      // A run with a single line break is a wrapped line and becomes one space; a run with two or
      // more separates paragraphs and is kept. "a\nb\n\nc" becomes "a b\n\nc".
      joined += std::count(run.begin(), run.end(), '\n') < 2 ? std::string(" ") : run;
      copied = match.start + match.length;
    }
    // Adds what follows the last run, or the whole text when there was no run.
    joined.append(text, copied);
    OrderedJson object = block.source().is_object() ? block.source() : OrderedJson::object();
    object["text"] = std::move(joined);
    reflowed.push_back(DiroCodexBlock::fromJson(object));
  }
  return reflowed;
}

}  // namespace diro::codex
