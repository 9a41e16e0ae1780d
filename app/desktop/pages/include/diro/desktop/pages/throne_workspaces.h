#pragma once

// The Throne Room's three workspaces. The Treasury lists eight games, Judah five destinations
// with one reflection held for the session, and the Developer Portal three pages (the
// assistant's question, the knowledge corpus and the note writer) with one note held for the
// session. None of them reaches a service: each launch, question or save says in one sentence
// that its adapter is not connected, and every draft ends with its page.

#include <diro/platform/text_editing.h>

#include <gtkmm/box.h>

#include <string>

namespace diro::desktop {

class DiroLiteTreasury : public Gtk::Box {
 public:
  DiroLiteTreasury();
};

class DiroLiteJudah : public Gtk::Box {
 public:
  DiroLiteJudah();
  ~DiroLiteJudah() override;

 private:
  platform::TextEditingController reflection_;
};

class DiroLiteDeveloper : public Gtk::Box {
 public:
  // The home passes "linux" and "Native Linux bridge boundary".
  DiroLiteDeveloper(std::string platform, std::string bridgeLabel);
  ~DiroLiteDeveloper() override;

 private:
  platform::TextEditingController note_;
};

}  // namespace diro::desktop
