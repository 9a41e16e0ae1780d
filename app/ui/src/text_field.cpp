/*
 * Ties a one-line GTK entry and a multi-line text view to the editing value of their common base,
 * EditableText. Signals from the widget lead to widgetChanged; readWidget builds an editing value
 * from the widget's state and writeWidget puts one back. Three ways of counting meet here: editing
 * values count UTF-16 units, GTK counts characters and Pango counts bytes, so each offset is
 * converted where it crosses over. Both fields lay a hint label over the text, shown while text
 * and pre-edit are empty, and keep it where the text starts.
 */
#include <diro/ui/text_field.h>

#include <diro/platform/utf16_text.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/theme_host.h>

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <map>

namespace diro::ui {
namespace {

using platform::TextEditingValue;
using platform::TextRange;
using platform::TextSelection;

// The value a widget shows: its text with the pre-edit put in at the caret as the composing
// range, offsets turned from characters into UTF-16 units.
TextEditingValue valueOf(std::string text, int caret, int bound, const std::string& preedit) {
  // Say the text is an emoji of two UTF-16 units followed by "b", with the caret after the emoji:
  // caret 1 in characters becomes 2 in units. A pre-edit "xy" then goes in at unit 2, the
  // composing range is 2 to 4 and the caret stands at 4.
  TextEditingValue value;
  const int caretUnits = platform::utf16OffsetOfCharacter(text, caret);
  const int boundUnits = platform::utf16OffsetOfCharacter(text, bound);
  // The bound becomes the base and the caret the extent, so a selection made backwards keeps its
  // direction.
  if (preedit.empty()) {
    value.text = std::move(text);
    value.selection = {boundUnits, caretUnits};
    return value;
  }
  // GTK keeps the pre-edit out of the widget's text, so it is inserted here, at a byte position
  // because the string is UTF-8. The widget's selection bound plays no part while composing.
  const std::size_t at = platform::byteOffsetOfUtf16(text, caretUnits);
  text.insert(at, preedit);
  const int end = caretUnits + platform::utf16Length(preedit);
  value.text = std::move(text);
  value.selection = TextSelection::collapsed(end);
  value.composing = {caretUnits, end};
  return value;
}

// A negative offset counts as the start of the text.
int characterOf(const std::string& text, int units) {
  return platform::characterOfUtf16Offset(text, std::max(units, 0));
}

// Pango takes an alpha from 1 (0 means "not set") to 65535.
guint16 pangoAlpha(double opacity) {
  // Opacity 0 gives 1, the faintest alpha that still counts as set; 0.5 gives 32768; anything
  // above 1 stays at 65535.
  return static_cast<guint16>(std::clamp(std::lround(opacity * 65535.0), 1L, 65535L));
}

// Start is included and end is not, as in a Pango attribute's index range.
struct ByteRun {
  std::size_t start;
  std::size_t end;
  double opacity;
};

// The opacity runs that lie inside `text`, as UTF-8 byte ranges.
std::vector<ByteRun> byteRuns(const std::string& text, const std::vector<TextOpacityRun>& runs) {
  std::vector<ByteRun> found;
  const int length = platform::utf16Length(text);
  for (const TextOpacityRun& run : runs) {
    // A run that reaches past the text is dropped whole, not cut short: in a text of 5 units a run
    // from 3 to 7 gives nothing.
    if (!run.range.isNotEmpty() || run.range.end > length) continue;
    found.push_back({platform::byteOffsetOfUtf16(text, run.range.start),
                     platform::byteOffsetOfUtf16(text, run.range.end), run.opacity});
  }
  return found;
}


}  // namespace

// ---- TextField ----

TextField::TextField(TextFieldOptions options) : TextField(nullptr, std::move(options)) {}

TextField::TextField(platform::TextEditingController& controller, TextFieldOptions options)
    : TextField(&controller, std::move(options)) {}

// The other constructors end here; a null controller means that the caller passed none.
TextField::TextField(platform::TextEditingController* controller, TextFieldOptions options)
    : EditableText(controller, [&options] {
        // The base must see one line whatever the caller asked for, so the options are changed
        // before they are handed on. They are moved out of the parameter here, which is why the
        // body reads them back through this->options().
        options.minLines = 1;
        options.maxLines = 1;
        return std::move(options);
      }(), KeyboardType{}, TextInputAction::done) {
  // A field with the key "name" gives its entry the key "name-input" and its hint "name-hint".
  if (!key().empty()) setKey(entry_, key() + "-input");
  entry_.set_visibility(!obscureText());
  entry_.set_hexpand(true);
  // An icon a page puts into the field (a search glass) only shows what the field is for: it
  // takes no press, and a screen reader offers none. (Set once there is an icon: an entry
  // given the setting without one lays out an empty icon.)
  entry_.property_primary_icon_storage_type().signal_changed().connect([this] {
    if (entry_.get_icon_storage_type(Gtk::ENTRY_ICON_PRIMARY) != Gtk::IMAGE_EMPTY) {
      entry_.set_icon_activatable(false, Gtk::ENTRY_ICON_PRIMARY);
    }
  });
  entry_.property_secondary_icon_storage_type().signal_changed().connect([this] {
    if (entry_.get_icon_storage_type(Gtk::ENTRY_ICON_SECONDARY) != Gtk::IMAGE_EMPTY) {
      entry_.set_icon_activatable(false, Gtk::ENTRY_ICON_SECONDARY);
    }
  });
  applyInputPurpose(entry_);
  applyReadOnly(readOnly());
  // Text, caret and selection bound each have their own signal, so one keystroke may call
  // widgetChanged more than once. All three are needed: selecting everything with the caret
  // already at the end moves only the bound.
  entry_.signal_changed().connect([this] { widgetChanged(); });
  entry_.property_cursor_position().signal_changed().connect([this] { widgetChanged(); });
  entry_.property_selection_bound().signal_changed().connect([this] { widgetChanged(); });
  // The pointer travels untyped, so it is cast to the base first. The destructor finds this
  // handler by the same pointer value, so both casts must stay alike.
  g_signal_connect(entry_.gobj(), "preedit-changed", G_CALLBACK(&EditableText::onPreeditChanged),
                   static_cast<EditableText*>(this));
  entry_.signal_activate().connect([this] {
    syncNow();
    submit();
  });
  hint_.set_text(this->options().hint);
  hint_.set_xalign(0);
  hint_.set_halign(Gtk::ALIGN_START);
  hint_.set_valign(Gtk::ALIGN_CENTER);
  hint_.set_ellipsize(Pango::ELLIPSIZE_END);
  hint_.get_style_context()->add_class("diro-field-hint");
  // A show_all on a parent would otherwise bring the hint up over typed text: valueShown decides
  // whether it is seen.
  hint_.set_no_show_all(true);
  if (!key().empty()) setKey(hint_, key() + "-hint");
  entry_.signal_style_updated().connect([this] { placeHint(); });
  // An icon before the text moves where the text starts: the hint follows the text area.
  entry_.signal_size_allocate().connect([this](Gtk::Allocation&) { placeHint(); });
  placeHint();
  overlay_.add(entry_);
  overlay_.add_overlay(hint_);
  // A click on the hint goes through to the entry below, which then takes the focus.
  overlay_.set_overlay_pass_through(hint_, true);
  decorate(overlay_);
  // The hint starts out hidden, so a field that begins empty needs this call to show it.
  valueShown();
}

// Padding and border from the style serve until the entry has been laid out; then its real text
// area takes over, which also leaves room for icons. In an entry 200 wide whose text area starts
// at 30 and is 160 wide, the margins become 30 and 200 - 30 - 160 = 10.
void TextField::placeHint() {
  Glib::RefPtr<Gtk::StyleContext> style = entry_.get_style_context();
  const Gtk::StateFlags state = style->get_state();
  const Gtk::Border padding = style->get_padding(state);
  const Gtk::Border border = style->get_border(state);
  int start = padding.get_left() + border.get_left();
  int end = padding.get_right() + border.get_right();
  // A widget without an allocation yet reports a width of 1, from which no margin can be worked
  // out.
  if (entry_.get_realized() && entry_.get_allocated_width() > 1) {
    GdkRectangle text{};
    gtk_entry_get_text_area(entry_.gobj(), &text);
    if (text.width > 0) {
      start = text.x;
      end = std::max(0, entry_.get_allocated_width() - text.x - text.width);
    }
  }
  // Only a change asks for another layout.
  if (hint_.get_margin_start() != start) hint_.set_margin_start(start);
  if (hint_.get_margin_end() != end) hint_.set_margin_end(end);
}

void TextField::valueShown() {
  // A pre-edit counts as content: the hint has to go as soon as composing starts, even if the
  // controller's text is still empty.
  const bool empty = controller().text().empty() && preedit().empty();
  hint_.set_visible(!options().hint.empty() && empty);
}

// The pre-edit handler was connected through plain GObject with a raw pointer to this object, so
// it is cut before the members and the base go.
TextField::~TextField() { g_signal_handlers_disconnect_by_data(entry_.gobj(), static_cast<EditableText*>(this)); }

TextEditingValue TextField::readWidget() const {
  auto& entry = const_cast<Gtk::Entry&>(entry_);
  return valueOf(entry.get_text(), entry.get_position(),
                 entry.property_selection_bound().get_value(), preedit());
}

void TextField::writeWidget(const TextEditingValue& value) {
  // Equal text is not set again, since set_text would move the caret and emit changed. Once new
  // text is in, the caret goes to the selection below or, if there is no valid one, to the end,
  // which is what -1 means.
  if (entry_.get_text() != value.text) {
    entry_.set_text(value.text);
    if (!value.selection.isValid()) entry_.set_position(-1);
  }
  if (value.selection.isValid()) {
    // The second argument is where the caret lands: base 4 and extent 1 select the same characters
    // as 1 to 4, with the caret at 1.
    entry_.select_region(characterOf(value.text, value.selection.baseOffset),
                         characterOf(value.text, value.selection.extentOffset));
  }
}

void TextField::applyReadOnly(bool readOnly) { entry_.set_editable(!readOnly); }

void TextField::applyObscureText(bool obscure) {
  entry_.set_visibility(!obscure);
  applyInputPurpose(entry_);
}

void TextField::applyTextOpacity(const std::vector<TextOpacityRun>& runs) {
  const std::string text = entry_.get_text();
  // A fresh list on each call replaces the former one, so runs no longer given lose their fade,
  // and no runs at all clear it.
  PangoAttrList* attributes = pango_attr_list_new();
  for (const ByteRun& run : byteRuns(text, runs)) {
    PangoAttribute* alpha = pango_attr_foreground_alpha_new(pangoAlpha(run.opacity));
    alpha->start_index = static_cast<guint>(run.start);
    alpha->end_index = static_cast<guint>(run.end);
    // The list takes over the attribute, so it is not freed here.
    pango_attr_list_insert(attributes, alpha);
  }
  gtk_entry_set_attributes(entry_.gobj(), attributes);
  // The entry holds its own reference to the list; this gives up the one from pango_attr_list_new.
  pango_attr_list_unref(attributes);
}

std::vector<Gdk::Rectangle> TextField::selectionBoxes(TextRange range) {
  std::vector<Gdk::Rectangle> boxes;
  if (!range.isNotEmpty()) return boxes;
  const std::string text = readWidget().text;
  Glib::RefPtr<Pango::Layout> layout = entry_.get_layout();
  // The layout may show other characters than the value holds, as when the text is obscured.
  // Offsets therefore go from units to a character count in the value, and from there to a byte in
  // what is shown: if the masking character takes three bytes, unit 2 of a hidden "abc" is
  // character 2 and byte 6.
  const char* shown = pango_layout_get_text(layout->gobj());
  const glong shownCharacters = g_utf8_strlen(shown, -1);
  auto byteOf = [&](int units) {
    // Capped at the shown length, because g_utf8_offset_to_pointer does not stop at the end of the
    // string.
    const glong character = std::min<glong>(characterOf(text, units), shownCharacters);
    return static_cast<int>(g_utf8_offset_to_pointer(shown, character) - shown);
  };
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout->gobj(), 0);
  if (!line) return boxes;
  int* ranges = nullptr;
  int count = 0;
  // Where left-to-right and right-to-left text mix, one range can fall into several pieces on
  // screen. Pango returns a pair of x positions for each, in its own units, in an array that the
  // caller frees.
  pango_layout_line_get_x_ranges(line, byteOf(range.start), byteOf(range.end), &ranges, &count);
  PangoRectangle logical{};
  pango_layout_get_pixel_extents(layout->gobj(), nullptr, &logical);
  int x = 0;
  int y = 0;
  // These offsets turn layout positions into entry positions and take in the entry's horizontal
  // scrolling.
  entry_.get_layout_offsets(x, y);
  for (int i = 0; i < count; ++i) {
    const int left = PANGO_PIXELS(ranges[2 * i]);
    const int right = PANGO_PIXELS(ranges[2 * i + 1]);
    boxes.emplace_back(x + left, y + logical.y, right - left, logical.height);
  }
  g_free(ranges);
  return boxes;
}

Glib::RefPtr<Pango::Layout> TextField::textLayout() { return entry_.get_layout(); }

Gdk::Point TextField::textLayoutOrigin() {
  int x = 0;
  int y = 0;
  entry_.get_layout_offsets(x, y);
  return {x, y};
}

// ---- MultilineTextField ----

MultilineTextField::MultilineTextField(TextFieldOptions options)
    : MultilineTextField(nullptr, std::move(options)) {}

MultilineTextField::MultilineTextField(platform::TextEditingController& controller,
                                       TextFieldOptions options)
    : MultilineTextField(&controller, std::move(options)) {}

// Unlike the one-line field, this one hands the caller's line counts on unchanged; fitLines turns
// them into heights.
MultilineTextField::MultilineTextField(platform::TextEditingController* controller,
                                       TextFieldOptions options)
    : EditableText(controller, std::move(options), KeyboardType{KeyboardKind::multiline},
                   TextInputAction::newline) {
  if (!key().empty()) setKey(view_, key() + "-input");
  view_.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  // Tab moves the focus on instead of typing a tab character.
  view_.set_accepts_tab(false);
  // These are the margins dressFrame falls back to, so its call to setTextMargins changes nothing
  // when they still apply.
  view_.set_left_margin(8);
  view_.set_right_margin(8);
  view_.set_top_margin(6);
  view_.set_bottom_margin(6);
  // The field's own class, which the theme's field rules (text, padding) style, as they style
  // every entry.
  view_.get_style_context()->add_class("diro-field");
  view_.get_style_context()->add_class("diro-text-area");
  applyInputPurpose(view_);
  applyReadOnly(readOnly());
  // Text wraps, so there is no sideways scrolling. The scroller grows with the text up to the
  // maximum set in fitLines and scrolls from there on.
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.set_propagate_natural_height(true);
  scroller_.add(view_);
  frame_.add(scroller_);
  hint_.set_text(this->options().hint);
  hint_.set_xalign(0);
  hint_.set_yalign(0);
  hint_.set_halign(Gtk::ALIGN_START);
  hint_.set_valign(Gtk::ALIGN_START);
  // A long hint wraps within the field, on as many lines as the field shows at its smallest,
  // and ends in an ellipsis beyond them: it never runs out of the field.
  hint_.set_line_wrap(true);
  hint_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  hint_.set_ellipsize(Pango::ELLIPSIZE_END);
  hint_.set_lines(std::max(1, minLines()));
  hint_.get_style_context()->add_class("diro-field-hint");
  hint_.set_no_show_all(true);
  if (!key().empty()) setKey(hint_, key() + "-hint");
  overlay_.add(frame_);
  overlay_.add_overlay(hint_);
  overlay_.set_overlay_pass_through(hint_, true);
  Glib::RefPtr<Gtk::TextBuffer> buffer = view_.get_buffer();
  buffer->signal_changed().connect([this] { widgetChanged(); });
  // This signal comes for every mark in the buffer; only the caret and the selection bound are
  // part of the value.
  buffer->signal_mark_set().connect(
      [this](const Gtk::TextIter&, const Glib::RefPtr<Gtk::TextMark>& mark) {
        if (mark == view_.get_buffer()->get_insert() ||
            mark == view_.get_buffer()->get_selection_bound()) {
          widgetChanged();
        }
      });
  g_signal_connect(view_.gobj(), "preedit-changed", G_CALLBACK(&EditableText::onPreeditChanged),
                   static_cast<EditableText*>(this));
  // Connected ahead of the view's own handler, so returning true keeps Enter from adding a line
  // break. The key is left to the view when the action is a newline, when Shift is held, or while
  // a pre-edit is open, since Enter may then be meant for the input method.
  view_.signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
        if (!enter || textInputAction() == TextInputAction::newline ||
            (event->state & GDK_SHIFT_MASK) || !preedit().empty()) {
          return false;
        }
        syncNow();
        submit();
        return true;
      },
      false);
  // A new font, padding or border changes how high a number of lines is.
  view_.signal_style_updated().connect([this] { fitLines(); });
  // A new theme restyles the field.
  signal_style_updated().connect([this] { dressFrame(); });
  // During construction the field has no parent yet, so the frame is dressed again later, when its
  // surroundings can have a theme.
  frameAnchoring_ = onAnchored(*this, [this](Gtk::Window&) { dressFrame(); });
  // The theme's padding and outline move where the text starts: the hint follows the text.
  overlay_.signal_get_child_position().connect(sigc::mem_fun(*this, &MultilineTextField::placeHint), false);
  decorate(overlay_);
  dressFrame();
  // Called directly, because setTextMargins returns early when the margins are already right and
  // would then not set the heights.
  fitLines();
}

void MultilineTextField::setTextMargins(int horizontal, int vertical) {
  // Left and top speak for all four, since right is set along with left and bottom along with top.
  // The top and bottom margins are part of the height that fitLines works out, hence the call at
  // the end.
  if (view_.get_left_margin() == horizontal && view_.get_top_margin() == vertical) return;
  view_.set_left_margin(horizontal);
  view_.set_right_margin(horizontal);
  view_.set_top_margin(vertical);
  view_.set_bottom_margin(vertical);
  fitLines();
}

void MultilineTextField::dressFrame() {
  // Outside every theme the toolkit's own frame, with some room around the text.
  if (!ThemeHost::maybeOf(*this)) {
    scroller_.set_shadow_type(Gtk::SHADOW_IN);
    frame_.setDecorationHidden(true);
    frame_.set_border_width(0);
    setTextMargins(8, 6);
    return;
  }
  // The theme's fill, and its outline by the field's state, as an entry of the theme has them;
  // the theme's padding is the room around the text, as in an entry.
  const InputDecorationTheme& input = Theme::of(*this).inputDecoration;
  // With padding from the theme the view's margins must be zero, or the room around the text would
  // count twice. A theme without any padding gets the default margins.
  const bool padded = input.contentPadding.horizontal > 0 || input.contentPadding.vertical > 0;
  setTextMargins(padded ? 0 : 8, padded ? 0 : 6);
  // Focus wins over an error: a focused field with an error text shows the focused outline. An
  // error without an error outline in the theme looks like the ordinary state.
  const ShapeBorder& shape = hasFocus()                                   ? input.focusedBorder
                             : !errorText().empty() && input.errorBorder ? *input.errorBorder
                                                                          : input.enabledBorder.value_or(input.border);
  BoxDecoration decoration{.borderRadius = shape.radius, .corners = shape.form};
  if (input.filled && alphaOf(input.fillColor) > 0) decoration.color = input.fillColor;
  if (shape.side && shape.side->width > 0) {
    decoration.borderColor = shape.side->color;
    decoration.borderWidth = shape.side->width;
  }
  scroller_.set_shadow_type(Gtk::SHADOW_NONE);
  frame_.setDecoration(decoration);
  frame_.setDecorationHidden(false);
  // The text inside the outline; a wider focused outline does not move it.
  const double widest = std::max({input.border.side ? input.border.side->width : 0.0,
                                  input.focusedBorder.side ? input.focusedBorder.side->width : 0.0,
                                  input.enabledBorder && input.enabledBorder->side ? input.enabledBorder->side->width : 0.0});
  // Taken from the theme and not from the present state: with a plain outline of 1 and a focused
  // one of 1.5 the inset is 2 whether or not the field has the focus.
  const auto inset = static_cast<guint>(std::ceil(widest));
  if (frame_.get_border_width() != inset) frame_.set_border_width(inset);
}

// The view's room from its style alone; the margins set through the view's properties are not in
// it, so fitLines adds both.
Gtk::Border MultilineTextField::viewFrame() {
  Glib::RefPtr<Gtk::StyleContext> style = view_.get_style_context();
  const Gtk::StateFlags state = style->get_state();
  const Gtk::Border padding = style->get_padding(state);
  const Gtk::Border border = style->get_border(state);
  Gtk::Border frame;
  frame.set_left(padding.get_left() + border.get_left());
  frame.set_right(padding.get_right() + border.get_right());
  frame.set_top(padding.get_top() + border.get_top());
  frame.set_bottom(padding.get_bottom() + border.get_bottom());
  return frame;
}

bool MultilineTextField::placeHint(Gtk::Widget* child, Gdk::Rectangle& place) {
  // False leaves any other overlay child to GtkOverlay's own placing.
  if (child != &hint_) return false;
  // Where the first character is drawn: the view's outline and padding, then its margins (in
  // the view, which may lie inside the overlay by a frame of its scroller).
  const Gdk::Point text = textLayoutOrigin();
  // Preset to the view's own coordinates, which remain if the translation cannot be made, as
  // before the widgets are realized.
  int x = text.get_x(), y = text.get_y();
  view_.translate_coordinates(overlay_, text.get_x(), text.get_y(), x, y);
  int minimum = 0, natural = 0, height = 0, unused = 0;
  hint_.get_preferred_width(minimum, natural);
  // The natural width, cut to the room right of x but not below the minimum: with an overlay 300
  // wide, x at 10 and a natural width of 400, the hint gets 290. The height is asked for
  // afterwards, since it depends on how the hint wraps at that width.
  const int width = std::max(minimum, std::min(natural, overlay_.get_allocated_width() - x));
  hint_.get_preferred_height_for_width(width, unused, height);
  place = Gdk::Rectangle(x, y, width, height);
  return true;
}

MultilineTextField::~MultilineTextField() {
  g_signal_handlers_disconnect_by_data(view_.gobj(), static_cast<EditableText*>(this));
}

void MultilineTextField::fitLines() {
  const int line = lineHeight();
  const Gtk::Border outline = viewFrame();
  const int frame = view_.get_top_margin() + view_.get_bottom_margin() + outline.get_top() + outline.get_bottom();
  // GTK refuses a minimum above the maximum of the moment: the old maximum goes first.
  scroller_.set_max_content_height(-1);
  scroller_.set_min_content_height(std::max(1, minLines()) * line + frame);
  if (maxLines()) scroller_.set_max_content_height(std::max(*maxLines(), std::max(1, minLines())) * line + frame);
}

void MultilineTextField::valueShown() {
  if (options().hint.empty() || !controller().text().empty() || !preedit().empty()) {
    hint_.hide();
  } else {
    hint_.show();
  }
}

TextEditingValue MultilineTextField::readWidget() const {
  Glib::RefPtr<Gtk::TextBuffer> buffer = const_cast<Gtk::TextView&>(view_).get_buffer();
  // Hidden characters are included, so that the text and the buffer's offsets count alike.
  return valueOf(buffer->get_text(true), buffer->get_insert()->get_iter().get_offset(),
                 buffer->get_selection_bound()->get_iter().get_offset(), preedit());
}

void MultilineTextField::writeWidget(const TextEditingValue& value) {
  Glib::RefPtr<Gtk::TextBuffer> buffer = view_.get_buffer();
  // Setting equal text would emit changed again and strip the opacity tags from the buffer.
  if (buffer->get_text(true) != value.text) buffer->set_text(value.text);
  if (value.selection.isValid()) {
    // The caret comes first here and the bound second, the reverse of the entry's select_region.
    buffer->select_range(
        buffer->get_iter_at_offset(characterOf(value.text, value.selection.extentOffset)),
        buffer->get_iter_at_offset(characterOf(value.text, value.selection.baseOffset)));
  }
}

void MultilineTextField::applyTextOpacity(const std::vector<TextOpacityRun>& runs) {
  Glib::RefPtr<Gtk::TextBuffer> buffer = view_.get_buffer();
  Glib::RefPtr<Gtk::TextTagTable> tags = buffer->get_tag_table();
  // One tag per opacity step in hundredths, made on first use.
  for (int step = 0; step <= 100; ++step) {
    // A lookup creates nothing, so steps not used so far are passed over. The former fades have to
    // go first, or they would stay on text that is in no run now.
    if (auto tag = tags->lookup("diro-opacity-" + std::to_string(step))) {
      buffer->remove_tag(tag, buffer->begin(), buffer->end());
    }
  }
  const std::string text = buffer->get_text(true);
  const Gdk::RGBA ink = view_.get_style_context()->get_color(view_.get_state_flags());
  for (const TextOpacityRun& run : runs) {
    if (!run.range.isNotEmpty() || run.range.end > platform::utf16Length(text)) continue;
    // Opacity 0.254 becomes step 25 and shares its tag with every run that rounds to the same
    // step. With an ink alpha of 0.8 the tag's alpha is 0.8 * 25 / 100 = 0.2.
    const int step = static_cast<int>(std::lround(std::clamp(run.opacity, 0.0, 1.0) * 100));
    const std::string name = "diro-opacity-" + std::to_string(step);
    Glib::RefPtr<Gtk::TextTag> tag = tags->lookup(name);
    if (!tag) {
      tag = buffer->create_tag(name);
      Gdk::RGBA faded = ink;
      faded.set_alpha(ink.get_alpha() * step / 100.0);
      tag->property_foreground_rgba() = faded;
    }
    buffer->apply_tag(tag, buffer->get_iter_at_offset(characterOf(text, run.range.start)),
                      buffer->get_iter_at_offset(characterOf(text, run.range.end)));
  }
}

void MultilineTextField::applyReadOnly(bool readOnly) {
  view_.set_editable(!readOnly);
  view_.set_cursor_visible(!readOnly);
}

std::vector<Gdk::Rectangle> MultilineTextField::selectionBoxes(TextRange range) {
  std::vector<Gdk::Rectangle> boxes;
  if (!range.isNotEmpty()) return boxes;
  const std::string text = readWidget().text;
  Glib::RefPtr<Gtk::TextBuffer> buffer = view_.get_buffer();
  Gtk::TextIter at = buffer->get_iter_at_offset(characterOf(text, range.start));
  const Gtk::TextIter end = buffer->get_iter_at_offset(characterOf(text, range.end));
  // One box per display line: the characters of a line share its top.
  std::map<int, Gdk::Rectangle> lines;
  // Goes character by character, since only a character's own location tells which wrapped line it
  // is on.
  for (; at < end; at.forward_char()) {
    Gdk::Rectangle location;
    view_.get_iter_location(at, location);
    // The first character of a line makes the box; later ones widen it.
    auto [found, made] = lines.try_emplace(location.get_y(), location);
    if (!made) {
      Gdk::Rectangle& box = found->second;
      // The right edge is worked out before the box's x moves, because it depends on the old x. A
      // box at 10 of width 8 and a character at 18 of width 9 give a right edge of 27 and a width
      // of 17.
      const int right = std::max(box.get_x() + box.get_width(),
                                 location.get_x() + location.get_width());
      box.set_x(std::min(box.get_x(), location.get_x()));
      box.set_width(right - box.get_x());
    }
  }
  // The map is ordered by top, so the boxes come out from the top line down. Their positions are
  // in buffer coordinates until converted here, which takes in the scrolling.
  for (auto& [top, box] : lines) {
    int x = 0;
    int y = 0;
    view_.buffer_to_window_coords(Gtk::TEXT_WINDOW_WIDGET, box.get_x(), box.get_y(), x, y);
    boxes.emplace_back(x, y, box.get_width(), box.get_height());
  }
  return boxes;
}

Glib::RefPtr<Pango::Layout> MultilineTextField::textLayout() {
  // A text view has no single layout to hand out, so each call builds a new one from the value's
  // text, pre-edit included; later edits do not reach it.
  Glib::RefPtr<Pango::Layout> layout = view_.create_pango_layout(readWidget().text);
  const int width =
      view_.get_allocated_width() - view_.get_left_margin() - view_.get_right_margin();
  // Pango reads a negative width as no wrapping at all, so a view narrower than its margins gets
  // 0. The width is in Pango units, 1024 to a pixel.
  layout->set_width(std::max(width, 0) * PANGO_SCALE);
  layout->set_wrap(Pango::WRAP_WORD_CHAR);
  return layout;
}

Gdk::Point MultilineTextField::textLayoutOrigin() {
  int x = 0;
  int y = 0;
  // The origin moves with the scrolling: in a view scrolled down by 40, y is 40 less than at the
  // top.
  view_.buffer_to_window_coords(Gtk::TEXT_WINDOW_WIDGET, view_.get_left_margin(), 0, x, y);
  return {x, y + view_.get_top_margin()};
}

}  // namespace diro::ui
