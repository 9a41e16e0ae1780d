#include "walmart_page_state.h"

#include <diro/dashboard/app_bar.h>
#include <diro/page_services/awaken_dream_toggle.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/wrap.h>

#include <gtkmm/frame.h>
#include <gtkmm/image.h>
#include <gtkmm/spinner.h>

namespace diro::shopping {

namespace {

const char* tabLabel(WalmartTab tab) {
  switch (tab) {
    case WalmartTab::shop: return "Shop";
    case WalmartTab::cart: return "Cart";
    case WalmartTab::orders: return "Orders";
    case WalmartTab::help: return "Help";
    case WalmartTab::account: return "Account";
  }
  return "Shop";
}

WalmartStep stepOf(WalmartTab tab) {
  if (tab == WalmartTab::cart) return WalmartStep::cart;
  if (tab == WalmartTab::orders) return WalmartStep::tracking;
  return WalmartStep::search;
}

const char* guidanceOf(WalmartStep step) {
  switch (step) {
    case WalmartStep::cart: return "Review quantities in your cart, then choose delivery or pickup.";
    case WalmartStep::tracking: return "Open your orders to see each package and its latest delivery update.";
    case WalmartStep::search: return "Search for what you need, then choose an item on Walmart.";
  }
  return "";
}

// A card around `content`, keyed `key`.
Gtk::Frame& card(Gtk::Widget& content, const std::string& key) {
  auto* frame = Gtk::make_managed<Gtk::Frame>();
  frame->get_style_context()->add_class("diro-card");
  ui::setKey(*frame, key);
  frame->add(content);
  return *frame;
}

Gtk::Box& column(int spacing = 8) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing);
  box->set_border_width(12);
  return *box;
}

Gtk::Frame& textCard(const std::string& text, const std::string& key) {
  Gtk::Box& lines = column();
  lines.pack_start(ui::wrappingLabel(text), Gtk::PACK_SHRINK);
  return card(lines, key);
}

}  // namespace

Gtk::Button& DiroWalmartPage::State::button(const std::string& label, const std::string& key,
                                           std::function<void()> pressed, const char* style) {
  auto* made = Gtk::make_managed<Gtk::Button>(label);
  ui::setKey(*made, key);
  if (style) made->get_style_context()->add_class(style);
  if (Gtk::Label* text = dynamic_cast<Gtk::Label*>(made->get_child())) text->set_line_wrap(true);
  made->signal_clicked().connect(std::move(pressed));
  return *made;
}

void DiroWalmartPage::State::build() {
  auto* title = Gtk::make_managed<Gtk::Label>("Walmart");
  title->get_style_context()->add_class("diro-app-bar-title");
  auto* toggle = Gtk::make_managed<page_services::DiroAwakenDreamHeaderToggle>();
  ui::setKey(*toggle, "walmart-appearance");
  dashboard::DiroAppBar::Options bar;
  bar.title = title;
  bar.actions = {toggle};
  page_.pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(bar), Gtk::PACK_SHRINK);

  accountChanged_ = &ui::wrappingLabel(kWalmartAccountChanged);
  accountChanged_->set_justify(Gtk::JUSTIFY_CENTER);
  accountChanged_->set_halign(Gtk::ALIGN_CENTER);
  accountChanged_->set_valign(Gtk::ALIGN_CENTER);
  accountChanged_->set_margin_start(24);
  accountChanged_->set_margin_end(24);
  ui::setKey(*accountChanged_, "walmart-account-changed");
  body_.add(*accountChanged_, "changed");
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  ui::setKey(*spinner, "walmart-loading");
  spinner->start();
  spinner->set_halign(Gtk::ALIGN_CENTER);
  spinner->set_valign(Gtk::ALIGN_CENTER);
  body_.add(*spinner, "loading");

  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  Gtk::Box& blocks = *content;
  blocks.pack_start(headingCard(), Gtk::PACK_SHRINK);
  messageLine_ = &ui::wrappingLabel("");
  ui::setKey(*messageLine_, "walmart-message");
  Gtk::Box& messageLines = column();
  messageLines.pack_start(*messageLine_, Gtk::PACK_SHRINK);
  messageCard_ = &card(messageLines, "walmart-message-card");
  blocks.pack_start(*messageCard_, Gtk::PACK_SHRINK);
  progress_ = Gtk::make_managed<Gtk::ProgressBar>();
  ui::setKey(*progress_, "walmart-progress");
  progress_->pulse();
  blocks.pack_start(*progress_, Gtk::PACK_SHRINK);
  checking_ = &ui::wrappingLabel("Checking current Walmart details\u2026");
  ui::setKey(*checking_, "walmart-checking");
  blocks.pack_start(*checking_, Gtk::PACK_SHRINK);
  unsupportedStep_ = &textCard(
      "The next Walmart sign-in step is not available in native controls yet. Your shopping place is kept.",
      "walmart-unsupported-step");
  blocks.pack_start(*unsupportedStep_, Gtk::PACK_SHRINK);
  Gtk::Box& verify = column();
  verify.pack_start(ui::wrappingLabel("Walmart needs your verification. Complete it below, then continue your shopping."),
                    Gtk::PACK_SHRINK);
  Gtk::Button& verified = button("I\u2019ve completed verification", "walmart-verified",
                                 [this] { run(act("resume"), "Resuming Walmart"); });
  acting_.push_back(&verified);
  verify.pack_start(verified, Gtk::PACK_SHRINK);
  verification_ = &card(verify, "walmart-verification");
  blocks.pack_start(*verification_, Gtk::PACK_SHRINK);
  shop_ = &shopBlock();
  blocks.pack_start(*shop_, Gtk::PACK_SHRINK);
  cart_ = &cartBlock();
  blocks.pack_start(*cart_, Gtk::PACK_SHRINK);
  orders_ = &ordersBlock();
  blocks.pack_start(*orders_, Gtk::PACK_SHRINK);
  account_ = &accountBlock();
  blocks.pack_start(*account_, Gtk::PACK_SHRINK);
  help_ = &textCard(
      "Customer service will use a native issue form and conversation. Support sending is not enabled while "
      "Walmart\u2019s chat connection is being qualified.",
      "walmart-help");
  blocks.pack_start(*help_, Gtk::PACK_SHRINK);
  live_ = &liveCard();
  blocks.pack_start(*live_, Gtk::PACK_SHRINK);
  blocks.pack_start(ui::wrappingLabel("An independent Orvonix OS shopping workspace connected to Walmart.", "diro-body-small"),
                    Gtk::PACK_SHRINK);
  blocks.show_all();
  for (Gtk::Widget* toggled : std::initializer_list<Gtk::Widget*>{
           messageCard_, progress_, checking_, unsupportedStep_, verification_, shop_, cart_, orders_, account_, help_,
           live_, identifierControls_, methodControls_, passwordControls_, codeControls_, secretNote_, parcels_, advance_,
           liveAreaShown_, liveWaiting_}) {
    toggled->set_no_show_all(true);
  }

  ui::ListViewOptions options;
  options.header = std::move(content);
  options.padding = {16, 16, 16, 24};
  options.dropFocusOnDrag = true;
  list_ = Gtk::make_managed<ui::ListView>(rows_, [](int) { return std::unique_ptr<Gtk::Widget>(); }, std::move(options));
  ui::setKey(*list_, "walmart-workspace");
  body_.add(*list_, "workspace");
  page_.pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  page_.show_all();
}

Gtk::Widget& DiroWalmartPage::State::headingCard() {
  Gtk::Box& lines = column();
  lines.pack_start(ui::wrappingLabel("Shopping, with you", "diro-title-large"), Gtk::PACK_SHRINK);
  guidance_ = &ui::wrappingLabel("");
  ui::setKey(*guidance_, "walmart-guidance");
  lines.pack_start(*guidance_, Gtk::PACK_SHRINK);
  auto* chips = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  for (WalmartTab tab : allWalmartTabs()) {
    auto* chip = Gtk::make_managed<Gtk::ToggleButton>(tabLabel(tab));
    chip->get_style_context()->add_class("diro-chip");
    ui::setKey(*chip, "walmart-tab-" + std::string(nameOf(tab)));
    chip->signal_toggled().connect([this, tab] {
      if (settingChips_) return;
      run(this->tab(tab), "Changing the Walmart tab");
      refreshSoon_.ask();  // the chips show the tab in force, whatever the press did
    });
    tabChips_[tab] = chip;
    acting_.push_back(chip);
    chips->add(*chip);
  }
  lines.pack_start(*chips, Gtk::PACK_SHRINK);
  return card(lines, "walmart-heading");
}

Gtk::Widget& DiroWalmartPage::State::shopBlock() {
  Gtk::Box& lines = column();
  ui::TextFieldOptions options{.key = "walmart-query", .label = "What are you shopping for?", .maxLength = 256,
                               .showCounter = false};
  options.textInputAction = ui::TextInputAction::search;
  options.onChanged = [this](const std::string&) { save(); };
  options.onSubmitted = [this](const std::string&) { run(search(std::nullopt), "Searching Walmart"); };
  auto* field = Gtk::make_managed<ui::TextField>(query_, options);
  acting_.push_back(field);
  Gtk::Button& go = dashboard::diroIconButton("system-search-symbolic", "Search Walmart", "walmart-search");
  go.signal_clicked().connect([this] { run(search(std::nullopt), "Searching Walmart"); });
  go.set_valign(Gtk::ALIGN_END);
  acting_.push_back(&go);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->pack_start(*field, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(go, Gtk::PACK_SHRINK);
  lines.pack_start(*row, Gtk::PACK_SHRINK);
  auto* suggestions = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  for (const char* word : {"Groceries", "Home", "Electronics"}) {
    Gtk::Button& chip = button(word, std::string("walmart-suggest-") + word,
                               [this, word] { run(search(std::string(word)), "Searching Walmart"); });
    chip.get_style_context()->add_class("diro-chip");
    acting_.push_back(&chip);
    suggestions->add(chip);
  }
  lines.pack_start(*suggestions, Gtk::PACK_SHRINK);
  auto* actions = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  Gtk::Button& describe = button("Description", "walmart-description", [this] { run(description(), "Reading the item"); });
  Gtk::Button& choose = button("Choose quantity", "walmart-quantity", [this] { run(quantity(), "Reviewing the item"); });
  for (Gtk::Button* control : {&describe, &choose}) {
    merchant_.push_back(control);
    actions->add(*control);
  }
  lines.pack_start(*actions, Gtk::PACK_SHRINK);
  return card(lines, "walmart-shop");
}

Gtk::Widget& DiroWalmartPage::State::cartBlock() {
  Gtk::Box& lines = column();
  lines.pack_start(ui::wrappingLabel("Review your exact items and quantities before checkout."), Gtk::PACK_SHRINK);
  Gtk::Button& review = button("Review cart", "walmart-review-cart", [this] { run(cart(), "Reviewing the cart"); });
  Gtk::Button& checkout = button("Prepare checkout", "walmart-prepare-checkout", [this] {
    run(act("navigate", platform::OrderedJson{{"section", "checkout"}}), "Preparing checkout");
  });
  for (Gtk::Button* control : {&review, &checkout}) {
    merchant_.push_back(control);
    lines.pack_start(*control, Gtk::PACK_SHRINK);
  }
  lines.pack_start(ui::wrappingLabel("Native checkout is still being qualified. No order is placed by opening this step."),
                   Gtk::PACK_SHRINK);
  return card(lines, "walmart-cart");
}

Gtk::Widget& DiroWalmartPage::State::ordersBlock() {
  Gtk::Box& lines = column();
  lines.pack_start(ui::wrappingLabel("Real order tracking connects to your Walmart account. Native shipment reading is "
                                     "not available yet."),
                   Gtk::PACK_SHRINK);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  line->pack_start(ui::wrappingLabel("Try simulated tracking"), Gtk::PACK_EXPAND_WIDGET);
  demo_ = Gtk::make_managed<Gtk::Switch>();
  ui::setKey(*demo_, "walmart-demo");
  demo_->set_valign(Gtk::ALIGN_CENTER);
  demo_->property_active().signal_changed().connect([this] {
    if (!settingDemo_) setDemo(demo_->get_active());
  });
  line->pack_start(*demo_, Gtk::PACK_SHRINK);
  lines.pack_start(*line, Gtk::PACK_SHRINK);
  parcels_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  lines.pack_start(*parcels_, Gtk::PACK_SHRINK);
  Gtk::Button& advance = button("Advance simulated delivery", "walmart-advance", [this] { advanceDemo(); });
  advance_ = &advance;
  lines.pack_start(advance, Gtk::PACK_SHRINK);
  return card(lines, "walmart-orders");
}

void DiroWalmartPage::State::refreshParcels() {
  ui::removeAndDestroyChildren(*parcels_);
  for (const WalmartParcel& parcel : WalmartDemo::timeline(workspace_.demoStep())) {
    const std::string number = parcel.identifier.ends_with("1") ? "1" : "2";
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    ui::setKey(*row, "walmart-parcel-" + number);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("mail-send-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    icon->get_style_context()->add_class("diro-icon-color");
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(ui::wrappingLabel("Simulated package " + number, "diro-title-small"), Gtk::PACK_SHRINK);
    texts->pack_start(ui::wrappingLabel(parcel.stage + " \u00b7 Simulated order"), Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    row->show_all();
    parcels_->pack_start(*row, Gtk::PACK_SHRINK);
  }
}

Gtk::Widget& DiroWalmartPage::State::accountBlock() {
  Gtk::Box& lines = column();
  lines.pack_start(ui::wrappingLabel("Remembered browser state can be restored. Walmart may still ask you to sign in. "
                                     "Enter account details here when prompted."),
                   Gtk::PACK_SHRINK);
  lines.pack_start(authControls(), Gtk::PACK_SHRINK);
  Gtk::Button& remember = button("Remember this Walmart session", "walmart-remember", [this] {
    if (enabled() && session_) run(session_->rememberSession(), "Remembering the Walmart session");
  });
  Gtk::Button& forgetting = button("Forget Walmart session", "walmart-forget", [this] { run(forget(), "Forgetting Walmart"); });
  for (Gtk::Button* control : {&remember, &forgetting}) {
    merchant_.push_back(control);
    lines.pack_start(*control, Gtk::PACK_SHRINK);
  }
  lines.pack_start(button("Reset saved shopping draft", "walmart-reset-draft", [this] { run(resetDraft(), "Resetting the draft"); }),
                   Gtk::PACK_SHRINK);
  return card(lines, "walmart-account");
}

Gtk::Widget& DiroWalmartPage::State::authControls() {
  auto* controls = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  const auto secretOptions = [](ui::TextFieldOptions options) {
    options.obscureText = true;
    options.autocorrect = false;
    options.enableSuggestions = false;
    options.showCounter = false;
    return options;
  };

  auto* identifier = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  ui::TextFieldOptions identifierOptions{.key = "walmart-identifier", .label = "Phone number or email", .maxLength = 320,
                                         .showCounter = false, .autocorrect = false, .enableSuggestions = false};
  auto* identifierField = Gtk::make_managed<ui::TextField>(identifier_, identifierOptions);
  Gtk::Button& proceed = button("Continue sign-in", "walmart-continue-sign-in", [this] { run(login(), "Signing in"); });
  for (Gtk::Widget* control : std::initializer_list<Gtk::Widget*>{identifierField, &proceed}) {
    acting_.push_back(control);
    identifier->pack_start(*control, Gtk::PACK_SHRINK);
  }
  identifierControls_ = identifier;
  controls->pack_start(*identifier, Gtk::PACK_SHRINK);

  auto* method = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  method->pack_start(ui::wrappingLabel("Choose how to sign in to Walmart."), Gtk::PACK_SHRINK);
  usePassword_ = &button("Use password", "walmart-use-password", [this] {
    if (session_) run(act("choosePassword", platform::OrderedJson{{"challengeId", session_->challengeId()}}), "Signing in");
  });
  usePassword_->set_no_show_all(true);
  acting_.push_back(usePassword_);
  method->pack_start(*usePassword_, Gtk::PACK_SHRINK);
  methodControls_ = method;
  controls->pack_start(*method, Gtk::PACK_SHRINK);

  auto* password = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* passwordField = Gtk::make_managed<ui::TextField>(
      password_, secretOptions({.key = "walmart-password", .label = "Walmart password", .maxLength = 1024}));
  Gtk::Button& submit = button("Sign in with password", "walmart-submit-password", [this] {
    run(submitSecret(false), "Signing in");
  });
  for (Gtk::Widget* control : std::initializer_list<Gtk::Widget*>{passwordField, &submit}) {
    acting_.push_back(control);
    password->pack_start(*control, Gtk::PACK_SHRINK);
  }
  passwordControls_ = password;
  controls->pack_start(*password, Gtk::PACK_SHRINK);

  useEmailCode_ = &button("Email a verification code", "walmart-email-code", [this] {
    if (session_) run(act("requestEmailCode", platform::OrderedJson{{"challengeId", session_->challengeId()}}), "Signing in");
  });
  acting_.push_back(useEmailCode_);
  useEmailCode_->set_no_show_all(true);
  controls->pack_start(*useEmailCode_, Gtk::PACK_SHRINK);

  auto* code = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  code->pack_start(ui::wrappingLabel("Enter the six-digit code Walmart sent to your email."), Gtk::PACK_SHRINK);
  ui::TextFieldOptions codeOptions = secretOptions({.key = "walmart-code", .label = "Verification code", .maxLength = 6});
  codeOptions.keyboardType = ui::KeyboardType::number();
  auto* codeField = Gtk::make_managed<ui::TextField>(code_, codeOptions);
  Gtk::Button& verify = button("Verify and sign in", "walmart-verify-code", [this] { run(submitSecret(true), "Signing in"); });
  for (Gtk::Widget* control : std::initializer_list<Gtk::Widget*>{codeField, &verify}) {
    acting_.push_back(control);
    code->pack_start(*control, Gtk::PACK_SHRINK);
  }
  codeControls_ = code;
  controls->pack_start(*code, Gtk::PACK_SHRINK);

  secretNote_ = &ui::wrappingLabel(
      "This entry is cleared after sending and when you leave the app. It is not saved in your shopping draft.",
      "diro-body-small");
  controls->pack_start(*secretNote_, Gtk::PACK_SHRINK);
  Gtk::Button& check = button("Check Walmart sign-in", "walmart-check-sign-in", [this] { run(act("resume"), "Checking sign-in"); });
  merchant_.push_back(&check);
  controls->pack_start(check, Gtk::PACK_SHRINK);
  return *controls;
}

void DiroWalmartPage::State::refresh() {
  const bool isOwned = owned();
  if (!isOwned) {
    body_.set_visible_child("changed");
  } else if (loading_) {
    body_.set_visible_child("loading");
  } else {
    body_.set_visible_child("workspace");
  }
  const bool on = enabled();
  const WalmartTab tab = workspace_.tab();
  guidance_->set_text(guidanceOf(stepOf(tab)));
  settingChips_ = true;
  for (auto& [chipTab, chip] : tabChips_) chip->set_active(chipTab == tab);
  settingChips_ = false;
  for (Gtk::Widget* control : acting_) control->set_sensitive(on);
  for (Gtk::Widget* control : merchant_) control->set_sensitive(on && session_ != nullptr);

  std::optional<std::string> shownMessage = message_;
  if (!shownMessage && session_) shownMessage = session_->message();
  if (!shownMessage && browser()) shownMessage = browser()->errorMessage();
  messageLine_->set_text(shownMessage.value_or(""));
  messageCard_->set_visible(shownMessage.has_value());

  const bool sessionBusy = session_ && session_->busy();
  progress_->set_visible(sessionBusy);
  checking_->set_visible(busy_);
  const WalmartStage stage = session_ ? session_->stage() : WalmartStage::browsing;
  const std::optional<WalmartCheckpoint> checkpoint = session_ ? session_->checkpoint() : std::nullopt;
  unsupportedStep_->set_visible(stage == WalmartStage::verificationNeeded &&
                                checkpoint != WalmartCheckpoint::code && checkpoint != WalmartCheckpoint::captcha);
  verification_->set_visible(browser() && browser()->requiresHumanVerification());

  shop_->set_visible(tab == WalmartTab::shop);
  cart_->set_visible(tab == WalmartTab::cart);
  orders_->set_visible(tab == WalmartTab::orders);
  account_->set_visible(tab == WalmartTab::account || stage == WalmartStage::signInNeeded ||
                        checkpoint == WalmartCheckpoint::code);
  help_->set_visible(tab == WalmartTab::help);
  settingDemo_ = true;
  demo_->set_active(demoShown_);
  settingDemo_ = false;
  parcels_->set_visible(demoShown_);
  advance_->set_visible(demoShown_);
  if (demoShown_) refreshParcels();
  live_->set_visible(!(demoShown_ && tab == WalmartTab::orders));

  const std::string kind = session_ ? session_->observationKind() : std::string();
  identifierControls_->set_visible(kind == "identifier");
  methodControls_->set_visible(kind == "signInMethod" || kind == "password");
  usePassword_->set_visible(kind == "signInMethod");
  passwordControls_->set_visible(kind == "password");
  useEmailCode_->set_visible(kind == "signInMethod" || kind == "password");
  codeControls_->set_visible(kind == "code");
  secretNote_->set_visible(kind == "password" || kind == "code");
  for (Gtk::Widget* box : {identifierControls_, methodControls_, passwordControls_, codeControls_}) {
    if (box->get_visible()) box->show_all();
  }
  refreshLive();
}

}  // namespace diro::shopping
