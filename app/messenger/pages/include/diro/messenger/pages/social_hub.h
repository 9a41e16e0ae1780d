#pragma once

// The messenger program "KAELO ONLINE".
//
// DiroLiteKaeloOnline is the entry the shell opens (the home section, or the section a
// destination id names); it shows DiroLiteSocialHub: behind its own connecting gate, a header
// and five sections (home, conversations, rooms, mail, more) that lead to every messenger page.
// Each section is built the first time it is shown and kept, so its list keeps its place when
// the user switches away and back (and, by its storage key, when it is built anew). A page
// opened from a section is pushed with the spirit route; when it is popped the hub shows what
// the page changed (counts, lists).
//
// Back: in the home section it asks the navigator to pop the hub; elsewhere it returns home.
// Inside a phone scaffold, which has its own back, the home section shows no back button.

#include <diro/messenger/pages/social_navigator.h>
#include <diro/messenger/social_navigation.h>
#include <diro/messenger/social_records.h>

#include <gtkmm/box.h>

#include <memory>

namespace diro::messenger {

class VeshRemoteGate;

class DiroLiteSocialHub : public Gtk::Box {
 public:
  DiroLiteSocialHub(DiroSocialSection initialSection, std::shared_ptr<DiroSocialDizododav> dizododav);
  ~DiroLiteSocialHub() override;

  DiroSocialSection section() const;
  VeshRemoteGate& gate() { return *gate_; }

 private:
  std::shared_ptr<DiroSocialDizododav> dizododav_;
  DiroSocialSection initialSection_;
  std::unique_ptr<VeshRemoteGate> gate_;
};

class DiroLiteKaeloOnline : public Gtk::Box {
 public:
  // `initialData` is carried but not read: the session comes from the navigator's gate.
  DiroLiteKaeloOnline(DiroSocialInitialData initialData, DiroSocialSection initialSection,
                      std::shared_ptr<DiroSocialDizododav> dizododav);

  DiroLiteSocialHub& hub() { return hub_; }

 private:
  DiroSocialInitialData initialData_;
  DiroLiteSocialHub hub_;
};

}  // namespace diro::messenger
