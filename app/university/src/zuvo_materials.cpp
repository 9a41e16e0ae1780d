// Remote course materials: a pdf or docx file downloaded once into the materials cache and read
// with the system's tools (pdftotext; python3 with a small extraction script for docx). A
// download goes to a temporary file beside its cache file and is renamed over it only once
// complete, so a download that broke off never passes for a material; a present, non-empty
// cache file is used without any request, unless its tool could not read it.

#include "zuvo_service_state.h"

#include <diro/university/zuvo_reading_pages.h>

#include <diro/files/file_system_error.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/paths.h>
#include <diro/platform/private_files.h>
#include <diro/platform/process.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/unique_fd.h>

#include <glib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <system_error>

namespace diro::university::detail {
namespace {

using State = FirebaseZuvoUniversityService::State;
using platform::Task;

// Joins the text of every WordprocessingML paragraph (nested ones too) in document order: text
// elements as they are, a tab for each tab, a line feed for each break and carriage return;
// keeps the paragraphs that are not blank, stripped, one blank line apart.
constexpr const char* kDocxScript = R"PY(import sys, zipfile
import xml.etree.ElementTree as ElementTree
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
with zipfile.ZipFile(sys.argv[1]) as archive:
    entry = archive.getinfo("word/document.xml")
    if entry.file_size > 20 * 1024 * 1024:
        raise SystemExit("Document text is too large")
    root = ElementTree.fromstring(archive.read(entry))
paragraphs = []
for paragraph in root.iter(W + "p"):
    parts = []
    for node in paragraph.iter():
        if node.tag == W + "t":
            parts.append(node.text or "")
        elif node.tag == W + "tab":
            parts.append("\t")
        elif node.tag in (W + "br", W + "cr"):
            parts.append("\n")
    text = "".join(parts).strip()
    if text:
        paragraphs.append(text)
sys.stdout.buffer.write("\n\n".join(paragraphs).encode("utf-8"))
)PY";

void requireHttps(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  const bool https = uri != nullptr && g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0;
  if (uri) g_uri_unref(uri);
  if (!https) throw FormatError("University material must use HTTPS.");
}

bool presentAndFilled(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return !error && size > 0;
}

void writeAll(int fd, const std::string& bytes, const std::filesystem::path& target) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t step = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step < 0) files::throwFileSystemError("University material could not be saved", target.string(), "write", errno);
    written += static_cast<std::size_t>(step);
  }
}

Task<void> download(std::shared_ptr<State> state, std::string address, std::filesystem::path target) {
  const FirebaseZuvoUniversityDependencies& settings = state->dependencies;
  platform::HttpRequest request = platform::HttpRequest::get(address);
  request.timeout = settings.materialHeadTimeout;
  std::shared_ptr<platform::HttpClient> client = state->client;
  Task<platform::HttpBodyStream> opening = client->open(std::move(request));
  platform::HttpBodyStream body = co_await std::move(opening);
  if (!body.ok()) throw ZuvoMaterialHttpError(body.status(), address);

  const std::filesystem::path part =
      target.string() + ".part." + std::to_string(::getpid()) + "." + std::to_string(++state->downloads);
  platform::UniqueFd fd(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) files::throwFileSystemError("University material could not be saved", part.string(), "open", errno);
  std::exception_ptr failure;
  try {
    std::uint64_t total = 0;
    for (;;) {
      Task<std::optional<std::string>> reading = body.readChunk();
      std::optional<std::string> chunk = co_await std::move(reading);
      if (!chunk) break;
      total += chunk->size();
      if (total > settings.materialByteLimit) throw files::DiroFileSystemError("University material is too large", target.string());
      writeAll(fd.get(), *chunk, part);
    }
    if (::fsync(fd.get()) != 0) files::throwFileSystemError("University material could not be saved", part.string(), "fsync", errno);
    if (::close(fd.release()) != 0) files::throwFileSystemError("University material could not be saved", part.string(), "close", errno);
    std::filesystem::rename(part, target);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    platform::UniqueFd closing(fd.release());
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
    std::rethrow_exception(failure);
  }
}

// A file the tool cannot read may be a download cut off where the transport could not tell (a
// chunked body that ends at a chunk's boundary reads as complete): it is not kept for reuse, so
// the next load fetches the material again.
[[noreturn]] void refuseUnreadable(const std::string& description, const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  throw files::DiroFileSystemError(description, file.string());
}

Task<std::string> pdfText(std::shared_ptr<State> state, std::filesystem::path file) {
  platform::ProcessOptions options;
  options.timeout = state->dependencies.pdfTimeout;
  Task<platform::ProcessResult> running =
      platform::runProcess(state->dependencies.pdfToText, {"-layout", file.string(), "-"}, std::move(options));
  platform::ProcessResult result = co_await std::move(running);
  if (result.outcome == platform::ProcessOutcome::timedOut) throw platform::TimeoutError("PDF reader timed out");
  if (!result.ok()) refuseUnreadable("PDF could not be read", file);
  co_return zuvoToolText(result.stdoutText);
}

Task<std::string> documentText(std::shared_ptr<State> state, std::filesystem::path file) {
  platform::ProcessOptions options;
  options.timeout = state->dependencies.documentTimeout;
  // The script's own folder (the private cache) is where Python looks first for modules.
  options.workingDirectory = file.parent_path();
  Task<platform::ProcessResult> running =
      platform::runProcess(state->dependencies.python, {"-c", kDocxScript, file.string()}, std::move(options));
  platform::ProcessResult result = co_await std::move(running);
  if (result.outcome == platform::ProcessOutcome::timedOut) throw platform::TimeoutError("Document reader timed out");
  if (!result.ok()) refuseUnreadable("Document could not be read", file);
  std::string text = platform::diroTrimmedText(zuvoToolText(result.stdoutText));
  if (text.empty()) throw files::DiroFileSystemError("Document has no readable text", file.string());
  co_return text;
}

}  // namespace

std::filesystem::path zuvoMaterialFile(const State& state, const std::string& address, const std::string& kind) {
  const std::filesystem::path support =
      state.dependencies.supportDirectory ? state.dependencies.supportDirectory() : platform::diroDataDirectory();
  return support / FirebaseZuvoUniversityService::kMaterialsFolder /
         (platform::sha256Hex(address) + (kind == "pdf" ? ".pdf" : ".docx"));
}

Task<std::string> zuvoMaterialText(std::shared_ptr<State> state, std::string address, std::string kind) {
  requireHttps(address);
  const std::filesystem::path file = zuvoMaterialFile(*state, address, kind);
  platform::ensurePrivateDirectory(file.parent_path());
  if (!presentAndFilled(file)) {
    Task<void> downloading = download(state, address, file);
    co_await std::move(downloading);
  }
  if (kind == "pdf") {
    Task<std::string> reading = pdfText(state, file);
    co_return co_await std::move(reading);
  }
  Task<std::string> reading = documentText(state, file);
  co_return co_await std::move(reading);
}

}  // namespace diro::university::detail
