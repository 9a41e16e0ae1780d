/*
 * Records the reading order of a group of widgets as ATK relations and reads a widget's place back
 * from them. One function links neighbours and stores the whole run on each member; the other
 * searches that stored run, so no table is kept beside the accessibles.
 */
#include <diro/ui/accessible_order.h>

#include <atk/atk.h>

namespace diro::ui {
namespace {

void dropRelations(AtkObject* accessible, AtkRelationType type) {
  AtkRelationSet* relations = atk_object_ref_relation_set(accessible);
  // Several relations of one type may be present, so the lookup repeats until it finds none.
  while (AtkRelation* relation = atk_relation_set_get_relation_by_type(relations, type)) {
    atk_relation_set_remove(relations, relation);
  }
  g_object_unref(relations);
}

}  // namespace

void setAccessibleOrder(const std::vector<Gtk::Widget*>& widgets) {
  std::vector<AtkObject*> run;
  run.reserve(widgets.size());
  for (Gtk::Widget* widget : widgets) run.push_back(gtk_widget_get_accessible(widget->gobj()));
  // Old links go first, so a second call with a new order replaces the earlier one. For A, B, C,
  // the middle widget then flows to C, flows from A and reads as 2 of 3.
  for (AtkObject* accessible : run) {
    for (AtkRelationType type : {ATK_RELATION_FLOWS_TO, ATK_RELATION_FLOWS_FROM, ATK_RELATION_MEMBER_OF}) {
      dropRelations(accessible, type);
    }
  }
  if (run.empty()) return;
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (i + 1 < run.size()) atk_object_add_relationship(run[i], ATK_RELATION_FLOWS_TO, run[i + 1]);
    if (i > 0) atk_object_add_relationship(run[i], ATK_RELATION_FLOWS_FROM, run[i - 1]);
    // The whole run, in order, is the group the widget is a member of: its place there is its
    // number, the group's size the total.
    AtkRelation* members = atk_relation_new(run.data(), static_cast<gint>(run.size()), ATK_RELATION_MEMBER_OF);
    AtkRelationSet* relations = atk_object_ref_relation_set(run[i]);
    atk_relation_set_add(relations, members);
    g_object_unref(relations);
    // The set holds its own reference to the relation.
    g_object_unref(members);
  }
}

AccessibleIndex accessibleIndexOf(Gtk::Widget& widget) {
  AtkObject* accessible = gtk_widget_get_accessible(widget.gobj());
  AtkRelationSet* relations = atk_object_ref_relation_set(accessible);
  AccessibleIndex index;
  if (AtkRelation* members = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_MEMBER_OF)) {
    GPtrArray* targets = atk_relation_get_target(members);
    for (guint i = 0; i < targets->len; ++i) {
      // Positions count from 1. A widget without a group keeps the default index.
      if (g_ptr_array_index(targets, i) == accessible) index = {static_cast<int>(i) + 1, static_cast<int>(targets->len)};
    }
  }
  g_object_unref(relations);
  return index;
}

}  // namespace diro::ui
