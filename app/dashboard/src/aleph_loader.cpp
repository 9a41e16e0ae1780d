#include <diro/dashboard/aleph_loader.h>

#include <diro/dashboard/dash_painters.h>

#include <glibmm/fileutils.h>
#include <glibmm/main.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace diro::dashboard {
namespace {

std::filesystem::path& assetsPath() {
  static std::filesystem::path path;
  return path;
}

struct Turned {
  double x, y, z;
};

}  // namespace

void paintAlephMesh(const Cairo::RefPtr<Cairo::Context>& cr, const AlephMesh& mesh, double theta,
                    double width, double height, ui::Argb color) {
  const double c = std::cos(theta), s = std::sin(theta);
  std::vector<Turned> turned;
  turned.reserve(mesh.vertices.size());
  for (const AlephPoint& p : mesh.vertices) {
    turned.push_back({p.x * c + p.z * s, p.y, -p.x * s + p.z * c});
  }
  const std::size_t triangles = turned.size() / 3;
  std::vector<std::pair<double, std::size_t>> order;
  order.reserve(triangles);
  for (std::size_t t = 0; t < triangles; ++t) {
    order.emplace_back(turned[3 * t].z + turned[3 * t + 1].z + turned[3 * t + 2].z, t);
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const double unit = std::min(width, height) / 120;
  const double alpha = ui::alphaOf(color) / 255.0;
  for (const auto& [depth, t] : order) {
    const Turned& p0 = turned[3 * t];
    const Turned& p1 = turned[3 * t + 1];
    const Turned& p2 = turned[3 * t + 2];
    const double ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
    const double bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length < 0.00001) continue;
    const double shade = std::clamp(0.52 + 0.48 * std::abs(-0.3 * nx + 0.4 * ny + 0.85 * nz) / length, 0.0, 1.0);
    cr->set_source_rgba(std::round(ui::redOf(color) * shade) / 255.0, std::round(ui::greenOf(color) * shade) / 255.0,
                        std::round(ui::blueOf(color) * shade) / 255.0, alpha);
    for (const Turned* p : {&p0, &p1, &p2}) {
      // Parsing refuses points 240 or more from the axis, so the divisor stays positive.
      const double k = unit * AlephMesh::kViewerDistance / (AlephMesh::kViewerDistance - p->z);
      const double x = p->x * k + width / 2, y = height / 2 - p->y * k;
      if (p == &p0) cr->move_to(x, y); else cr->line_to(x, y);
    }
    cr->close_path();
    cr->fill();
  }
}

void paintFlatAleph(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, ui::Argb color) {
  setSource(cr, color);
  for (const auto& polygon : flatAlephPolygons()) {
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      if (i == 0) cr->move_to(polygon[i].x * width, polygon[i].y * height);
      else cr->line_to(polygon[i].x * width, polygon[i].y * height);
    }
    cr->close_path();
    cr->fill();
  }
}

DiroAlephMeshSource::DiroAlephMeshSource(Reader reader) : reader_(std::move(reader)) {}

DiroAlephMeshSource::~DiroAlephMeshSource() { idle_.disconnect(); }

DiroAlephMeshSource& DiroAlephMeshSource::shared() {
  static DiroAlephMeshSource* source = new DiroAlephMeshSource([] {
    const std::filesystem::path file = assetsPath() / "assets/common/aleph.glb";
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Glib::FileError(Glib::FileError::NO_SUCH_ENTITY, "The asset " + file.string() + " cannot be read.");
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  });
  return *source;
}

void DiroAlephMeshSource::setAssetsPath(std::filesystem::path assets) { assetsPath() = std::move(assets); }

void DiroAlephMeshSource::request() {
  if (reads_ > 0 || idle_.connected()) return;
  idle_ = Glib::signal_idle().connect([this] {
    read();
    return false;
  });
}

void DiroAlephMeshSource::read() {
  ++reads_;
  try {
    const std::vector<std::uint8_t> bytes = reader_();
    mesh_ = AlephMesh::parse(bytes);
  } catch (...) {
    // Nothing is shown or logged: every emblem keeps the flat aleph for the rest of the run.
    failure_ = std::current_exception();
  }
  notifyListeners();
}

DiroAlephLoader::DiroAlephLoader(Options options)
    : options_(std::move(options)),
      source_(options_.source ? *options_.source : DiroAlephMeshSource::shared()),
      turn_(*this, options_.turnPeriod, [this] { queue_draw(); },
            options_.frames ? *options_.frames : ui::frameClockSource()) {
  const int edge = int(std::ceil(options_.size));
  set_size_request(edge, edge);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  if (auto accessible = get_accessible()) accessible->set_name(options_.label);
  sourceChanged_ = source_.listen([this] { queue_draw(); });
  source_.request();
  turn_.repeat();
}

bool DiroAlephLoader::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width(), height = get_allocated_height();
  if (const AlephMesh* mesh = source_.mesh()) {
    paintAlephMesh(cr, *mesh, 2 * std::numbers::pi * turn_.value(), width, height, options_.color);
  } else {
    paintFlatAleph(cr, width, height, options_.color);
  }
  return true;
}

}  // namespace diro::dashboard
