#pragma once

// Course materials made at test time: a PDF through cairo's PDF surface and a DOCX (a zip with
// word/document.xml) through libzip, each read back as the bytes a server would send.

#include <cairo-pdf.h>
#include <cairo.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace diro::university::test {

inline std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One page with each of `lines` on it; no lines: a page without a text layer.
inline std::string pdfBytes(const std::filesystem::path& scratch, const std::vector<std::string>& lines) {
  const std::filesystem::path file = scratch / "fixture.pdf";
  cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 400, 300);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_size(cr, 14);
  double y = 40;
  for (const std::string& line : lines) {
    cairo_move_to(cr, 20, y);
    cairo_show_text(cr, line.c_str());
    y += 24;
  }
  if (lines.empty()) {
    cairo_rectangle(cr, 20, 20, 100, 100);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return fileBytes(file);
}

// A DOCX whose word/document.xml has `body` inside <w:body>.
inline std::string docxBytes(const std::filesystem::path& scratch, const std::string& body) {
  const std::filesystem::path file = scratch / "fixture.docx";
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
      body + "</w:body></w:document>";
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot create the docx");
  // libzip reads the buffer when the archive is closed; `document` outlives that.
  zip_source_t* source = zip_source_buffer(archive, document.data(), document.size(), 0);
  if (zip_file_add(archive, "word/document.xml", source, ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(source);
    zip_discard(archive);
    throw std::runtime_error("cannot add word/document.xml");
  }
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write the docx");
  return fileBytes(file);
}

}  // namespace diro::university::test
