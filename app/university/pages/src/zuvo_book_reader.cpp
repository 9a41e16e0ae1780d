#include <diro/university/pages/zuvo_book_reader.h>
#include <diro/dashboard/app_bar.h>

#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>

#include <gtkmm/label.h>

#include <algorithm>
#include <cstdio>

namespace diro::university {

namespace {

Gtk::Button& textButton(const std::string& text, const char* styleClass) {
  auto* button = Gtk::make_managed<Gtk::Button>(text);
  button->get_style_context()->add_class(styleClass);
  if (auto* label = dynamic_cast<Gtk::Label*>(button->get_child())) {
    label->set_xalign(0);
    label->set_line_wrap(true);
  }
  return *button;
}

}  // namespace

ZuvoBookReader::ZuvoBookReader(ZuvoBook book, std::function<void()> onFinish,
                               std::string finishLabel, platform::PreferenceStore* store)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      book_(std::move(book)),
      onFinish_(std::move(onFinish)),
      finishLabel_(std::move(finishLabel)),
      preferences_(store),
      rows_(static_cast<int>(book_.blocks.size()) + 1,
            [](int index) { return "zuvo-block-" + std::to_string(index); }) {
  scale_ = std::clamp(preferences().getDouble(scaleKey(book_.readingId)).value_or(1.0),
                      kSmallestScale, kLargestScale);
  for (const std::string& mark :
       preferences().getStringList(bookmarksKey(book_.readingId)).value_or(std::vector<std::string>{})) {
    try {
      bookmarks_.push_back(std::stod(mark));
    } catch (const std::exception&) {
    }
  }

  auto* tools = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Button& contentsButton = dashboard::diroIconButton("view-list-symbolic", "Contents", "zuvo-contents");
  contentsButton.signal_clicked().connect(
      [this] { contents_.set_reveal_child(!contents_.get_reveal_child()); });
  Gtk::Button& bookmark = dashboard::diroIconButton("bookmark-new-symbolic", "Bookmark this place", "zuvo-bookmark");
  bookmark.signal_clicked().connect([this] { addBookmark(); });
  Gtk::Button& smaller = dashboard::diroIconButton("zoom-out-symbolic", "Smaller text", "zuvo-smaller");
  smaller.signal_clicked().connect([this] { changeScale(-0.1); });
  Gtk::Button& larger = dashboard::diroIconButton("zoom-in-symbolic", "Larger text", "zuvo-larger");
  larger.signal_clicked().connect([this] { changeScale(0.1); });
  for (Gtk::Button* button : {&contentsButton, &bookmark, &smaller, &larger}) {
    tools->pack_start(*button, Gtk::PACK_SHRINK);
  }
  pack_start(*tools, Gtk::PACK_SHRINK);

  contentsList_.get_style_context()->add_class("diro-card");
  contents_.add(contentsList_);
  ui::setKey(contents_, "zuvo-contents-list");
  pack_start(contents_, Gtk::PACK_SHRINK);
  rebuildContents();

  list_ = std::make_unique<ui::ListView>(rows_, [this](int index) { return buildRow(index); },
                                         ui::ListViewOptions{.rowSpacing = 12,
                                                             .padding = {16, 16, 16, 24}});
  list_->signal_size_allocate().connect([this](Gtk::Allocation&) {
    if (placeRestored_) return;
    placeRestored_ = true;
    if (auto offset = preferences().getDouble(scrollKey(book_.readingId))) list_->jumpToOffset(*offset);
  });
  pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

ZuvoBookReader::~ZuvoBookReader() { savePlace(); }

platform::PreferenceStore& ZuvoBookReader::preferences() {
  return preferences_ ? *preferences_ : platform::PreferenceStore::shared();
}

std::unique_ptr<Gtk::Widget> ZuvoBookReader::buildRow(int index) {
  if (index == static_cast<int>(book_.blocks.size())) {
    // The row carries the list's key; the button inside keeps its own.
    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto* finish = Gtk::make_managed<Gtk::Button>(finishLabel_);
    finish->get_style_context()->add_class("diro-filled");
    finish->set_halign(Gtk::ALIGN_CENTER);
    ui::setKey(*finish, "zuvo-finish");
    finish->signal_clicked().connect(sound::DiroOsSoundControls::press(*finish, [this] {
      if (onFinish_) onFinish_();
    }));
    row->pack_start(*finish, Gtk::PACK_SHRINK);
    row->show_all();
    return row;
  }
  const ZuvoBookBlock& block = book_.blocks.at(static_cast<std::size_t>(index));
  auto label = std::make_unique<Gtk::Label>(block.text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_selectable(true);
  label->get_style_context()->add_class(block.heading ? "diro-title-large" : "diro-body-large");
  Pango::AttrList attributes;
  Pango::AttrFloat scale = Pango::Attribute::create_attr_scale(scale_);
  attributes.insert(scale);
  label->set_attributes(attributes);
  label->show();
  return label;
}

void ZuvoBookReader::rebuildContents() {
  for (Gtk::Widget* child : contentsList_.get_children()) contentsList_.remove(*child);
  for (std::size_t i = 0; i < book_.sections.size(); ++i) {
    const ZuvoBookSection& section = book_.sections[i];
    Gtk::Button& entry = textButton(section.title, "diro-text");
    ui::setKey(entry, "zuvo-section-" + std::to_string(i));
    const int block = static_cast<int>(section.firstBlock);
    entry.signal_clicked().connect([this, block] {
      contents_.set_reveal_child(false);
      list_->scrollToIndex(block);
    });
    contentsList_.pack_start(entry, Gtk::PACK_SHRINK);
  }
  for (std::size_t i = 0; i < bookmarks_.size(); ++i) {
    Gtk::Button& entry = textButton("Bookmark " + std::to_string(i + 1), "diro-text");
    ui::setKey(entry, "zuvo-bookmark-" + std::to_string(i));
    const double offset = bookmarks_[i];
    entry.signal_clicked().connect([this, offset] {
      contents_.set_reveal_child(false);
      list_->jumpToOffset(offset);
    });
    contentsList_.pack_start(entry, Gtk::PACK_SHRINK);
  }
  contentsList_.show_all();
}

void ZuvoBookReader::changeScale(double step) {
  const double next = std::clamp(std::round((scale_ + step) * 10) / 10, kSmallestScale, kLargestScale);
  if (next == scale_) return;
  scale_ = next;
  preferences().setDouble(scaleKey(book_.readingId), scale_);
  rows_.rowsChanged(0, rows_.count());
}

void ZuvoBookReader::addBookmark() {
  bookmarks_.push_back(list_->scrollOffset());
  std::vector<std::string> saved;
  for (double offset : bookmarks_) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", offset);
    saved.push_back(text);
  }
  preferences().setStringList(bookmarksKey(book_.readingId), saved);
  rebuildContents();
}

void ZuvoBookReader::savePlace() {
  // Before the saved place was put back, the list's offset says nothing about the reading.
  if (list_ && placeRestored_) preferences().setDouble(scrollKey(book_.readingId), list_->scrollOffset());
}

void ZuvoBookReader::on_unmap() {
  savePlace();
  Gtk::Box::on_unmap();
}

}  // namespace diro::university
