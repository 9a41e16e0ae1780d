/*
 * Gives one API job its HTTP access and its phase timing, and cuts both off when the job ends. A
 * request goes from open() through receive() to read(), and the session keeps hold of responses
 * that have not been read, so that end() can drop them. After end(), these three calls fail with
 * the same "ended" error, whatever they were waiting for.
 */
#include <diro/accounts/diro_api_session.h>

#include <diro/platform/errors.h>

#include <algorithm>
#include <regex>

namespace diro::accounts {

using platform::Milliseconds;

bool isDiroApiLabel(const std::string& label) {
  // One to 48 characters, starting with a small letter: "pet-list" passes, while "", "2fa" and
  // "Pets" do not.
  return std::regex_match(label, platform::diroPattern("^[a-z][a-z0-9_-]{0,47}$"));
}

int DiroApiResponse::status() const { return held_->status; }
const platform::HttpHeaders& DiroApiResponse::headers() const { return held_->headers; }

DiroApiSession::DiroApiSession(std::shared_ptr<platform::HttpClient> client, platform::Clock& clock,
                               Milliseconds requestTimeout)
    : client_(std::move(client)), clock_(clock), requestTimeout_(requestTimeout) {}

void DiroApiSession::throwEnded() { throw StateError("API request ended."); }

void DiroApiSession::check() const {
  if (ended_) throwEnded();
}

DiroApiRequest DiroApiSession::open(std::string method, std::string uri) {
  check();
  DiroApiRequest request;
  request.http.method = std::move(method);
  request.http.url = std::move(uri);
  // A redirect comes back to the caller as a response instead of being followed.
  request.http.followRedirects = false;
  // Ending the session cancels this token, which aborts the request wherever it is.
  request.http.cancel = requests_.token();
  // The job's deadline bounds the whole exchange; the client's own bound never cuts it shorter.
  request.http.timeout = requestTimeout_;
  return request;
}

platform::Task<DiroApiResponse> DiroApiSession::receive(DiroApiRequest request) {
  check();
  // Set again because the caller could have changed the request since open(); without this token
  // end() could not abort it.
  request.http.cancel = requests_.token();
  std::optional<platform::HttpBodyStream> stream;
  try {
    platform::Task<platform::HttpBodyStream> opening = client_->open(std::move(request.http));
    stream.emplace(co_await std::move(opening));
  } catch (const platform::OperationCancelled&) {
    // A cancellation that end() did not cause is passed on unchanged.
    if (ended_) throwEnded();
    throw;
  }
  // Dropping the stream drains it: libsoup abandons the rest of the body.
  if (ended_) throwEnded();
  // Shared between the session and the caller's response: end() can drop the stream while status
  // and headers stay readable.
  auto held = std::make_shared<DiroApiResponse::Held>();
  held->status = stream->status();
  held->headers = stream->headers();
  held->stream = std::move(stream);
  held_.push_back(held);
  co_return DiroApiResponse(held);
}

platform::Task<std::string> DiroApiSession::read(DiroApiResponse response, std::int64_t maximum) {
  check();
  if (maximum < 0) throw ArgumentError("maximum: a read maximum must not be negative.");
  std::shared_ptr<DiroApiResponse::Held> held = response.held_;
  // From here the stream belongs to this read, and end() reaches it through the cancel token
  // instead.
  std::erase(held_, held);
  if (!held->stream) throw StateError("This response has already been read.");
  platform::HttpBodyStream stream = std::move(*held->stream);
  // A moved-from optional still counts as filled, so it is emptied to make a second read fail.
  held->stream.reset();
  std::string body;
  const auto limit = static_cast<std::uint64_t>(maximum);
  while (true) {
    std::optional<std::string> chunk;
    try {
      platform::Task<std::optional<std::string>> reading = stream.readChunk();
      chunk = co_await std::move(reading);
    } catch (const platform::OperationCancelled&) {
      if (ended_) throwEnded();
      throw;
    }
    if (ended_) throwEnded();
    if (!chunk) break;
    // Checked before appending, so the body never grows past the limit. With a maximum of 10 and 8
    // bytes read, a chunk of 2 fits and a chunk of 3 throws.
    if (body.size() + chunk->size() > limit) {
      throw FormatError("API payload exceeds its byte budget.");
    }
    body += *chunk;
  }
  co_return body;
}

void DiroApiSession::beginPhase(const std::string& label) {
  const bool known = totals_.contains(label);
  // The label limit counts distinct labels, so a known one can be timed again even when the limit
  // is reached.
  if (!isDiroApiLabel(label) || (!known && totals_.size() >= kApiPhaseLabelLimit)) {
    throw ArgumentError("Invalid or excessive API phase labels.");
  }
  totals_.try_emplace(label, Milliseconds(0));
  running_[label] = clock_.steadyNow();
}

void DiroApiSession::closePhase(const std::string& label) {
  auto running = running_.find(label);
  if (running == running_.end()) return;
  // Repeated phases add up: 30 ms and later 20 ms under one label give 50 ms. A label that is not
  // running is ignored.
  totals_[label] += std::chrono::duration_cast<Milliseconds>(clock_.steadyNow() - running->second);
  running_.erase(running);
}

void DiroApiSession::end() {
  if (ended_) return;
  // Set before the cancellation below, because the woken coroutines look at it to choose their
  // error.
  ended_ = true;
  // One reading of the clock closes every open phase at the same moment.
  const auto now = clock_.steadyNow();
  for (const auto& [label, started] : running_) {
    totals_[label] += std::chrono::duration_cast<Milliseconds>(now - started);
  }
  running_.clear();
  // Responses nobody read are drained; reads and requests in flight fail as cancelled and
  // report "API request ended.".
  for (const auto& held : held_) held->stream.reset();
  held_.clear();
  requests_.cancel();
}

}  // namespace diro::accounts
