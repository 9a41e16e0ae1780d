/*
 * Shows a turning aleph emblem whose mesh is read once, when the main loop is idle, and shared
 * between emblems. Each emblem listens to its source, asks for the mesh and repaints when the read
 * ends; until a mesh exists, and after a failed read, it draws the flat aleph instead.
 */
#include <diro/dashboard/aleph_loader.h>

#include <glibmm/fileutils.h>
#include <glibmm/main.h>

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

}  // namespace

DiroAlephMeshSource::DiroAlephMeshSource(Reader reader) : reader_(std::move(reader)) {}

DiroAlephMeshSource::~DiroAlephMeshSource() { idle_.disconnect(); }

DiroAlephMeshSource& DiroAlephMeshSource::shared() {
  // Allocated and never deleted, so emblems can hold a reference to it until the process ends. The
  // reader looks up the assets path only when it runs, so setAssetsPath must be called before the
  // first idle read.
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
  // Many emblems may ask, but one read serves them: a pending idle call or a finished read, even a
  // failed one, ends the request here.
  if (reads_ > 0 || idle_.connected()) return;
  idle_ = Glib::signal_idle().connect([this] {
    read();
    return false;
  });
}

void DiroAlephMeshSource::read() {
  // Counted before the attempt, so a reader or parser that throws is not tried again.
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
