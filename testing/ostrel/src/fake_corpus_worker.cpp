/*
 * Holds the worker's Python source as a string and writes it to disk. The script then runs as its
 * own process, reading requests from standard input and answering on standard output, with nothing
 * shared with this code but the file.
 */
#include <diro/testing/fake_corpus_worker.h>

#include <fstream>
#include <stdexcept>

namespace diro::testing {
namespace {

// Replies are flushed at once because the client waits on a pipe. For "size:20" the 8-character
// head and 2-character tail leave 10 for padding; the newline is not counted, and sizes below 10
// still give 10. The log is opened for appending, so a restarted worker keeps earlier entries.
constexpr const char* kWorkerScript = R"PY(
import json, os, sys

root = os.path.dirname(os.path.abspath(__file__))
log = open(os.path.join(root, "requests.log"), "a")
assert sys.argv[1:] == ["--serve"], sys.argv
for line in sys.stdin:
    request = json.loads(line)
    log.write(line)
    log.flush()
    message = request["message"]
    if message.startswith("size:"):
        size = int(message[5:])
        head = '{"pad":"'
        print(head + "x" * (size - len(head) - 2) + '"}', flush=True)
    elif message == "error":
        print(json.dumps({"error": "index missing"}), flush=True)
    elif message == "list":
        print("[1, 2]", flush=True)
    elif message == "garbage":
        print("not json", flush=True)
    elif message == "silent":
        print("waiting", file=sys.stderr, flush=True)
    elif message == "exit":
        sys.exit(0)
    elif message == "twice":
        # In one write, so both lines reach the client together.
        os.write(1, (json.dumps({"first": True}) + "\n" + json.dumps({"second": True}) + "\n").encode())
    else:
        print(json.dumps({"echo": request, "pid": os.getpid(),
                          "pythonpath": os.environ.get("PYTHONPATH"),
                          "personal_ul": ["Notes the user keeps about " + message],
                          "personal_ul_word_count": 1200}), flush=True)
)PY";

}  // namespace

// Replaces a script already there.
void writeFakeCorpusWorker(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  std::ofstream script(directory / "ostrel_local_context.py");
  script << kWorkerScript;
  // Flushing here exposes a write error that the stream's destructor would swallow.
  if (!script.flush()) throw std::runtime_error("The fake corpus worker could not be written.");
}

}  // namespace diro::testing
