#pragma once

// Painting the loading emblem: the mesh turned about its vertical axis, flat-shaded and
// projected towards a viewer 240 units away, or the flat aleph.

#include <diro/dashboard/aleph_mesh.h>
#include <diro/ui/color.h>

#include <cairomm/context.h>

namespace diro::dashboard {

// Fills the turned mesh into W x H at angle `theta` (farthest triangles first).
void paintAlephMesh(const Cairo::RefPtr<Cairo::Context>& cr, const AlephMesh& mesh, double theta,
                    double width, double height, ui::Argb color);
// Fills the flat aleph's three polygons into W x H.
void paintFlatAleph(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, ui::Argb color);

}  // namespace diro::dashboard
