#pragma once

// A stand-in for the Redez Azedaruz worker, installed in a folder of a test's HOME and run by
// the real python3 as the installed worker is.
//
//   test::installFakeRedezWorker(home / ".local/share/diro/ostrel-corpus");

#include <filesystem>
#include <fstream>

namespace diro::university::test {

// A stand-in for the installed worker, run by the real python3. It logs every request line
// (with its process id), and answers after the file name of the request's path: "held-..."
// waits for a "release" file first, "silent-..." never answers, "error-<code>" answers that
// error ("error-null" a null one), "dup-..." is a duplicate, "extra-..." answers twice,
// "long-<n>" answers a line of n bytes, "array-..." a JSON array, "bytes-..." a line that is
// not UTF-8, "crash-..." ends the worker; anything else is imported, in the state its runtime
// module (found through PYTHONPATH) names. A file whose first line is "worker <name>" is
// answered as a file of that name would be.
inline constexpr const char* kFakeRedezWorker = R"(import json, os, sys, time
import redez_runtime
here = os.path.dirname(os.path.abspath(__file__))
if sys.argv[1:] != ["--serve"]:
    sys.exit(2)
log = open(os.path.join(here, "requests.log"), "a")
for raw in sys.stdin:
    request = json.loads(raw)
    log.write(json.dumps({"pid": os.getpid(), "line": raw}) + "\n")
    log.flush()
    path = request.get("path", "")
    name = os.path.basename(path) or "transcript"
    if os.path.isfile(path):
        with open(path, errors="replace") as document:
            first = document.readline().strip()
        if first.startswith("worker "):
            name = first[len("worker "):]
    kind, _, rest = name.partition("-")
    if kind == "error" and "." in rest:
        rest = rest.rsplit(".", 1)[0]
    if kind == "held":
        while not os.path.exists(os.path.join(here, "release")):
            time.sleep(0.02)
    if kind == "silent":
        continue
    if kind == "crash":
        sys.exit(1)
    if kind == "long":
        size = int(rest)
        head = '{"state": "imported", "pad": "'
        sys.stdout.write(head + "x" * (size - len(head) - 2) + '"}\n')
        sys.stdout.flush()
        continue
    if kind == "array":
        print("[1, 2]", flush=True)
        continue
    if kind == "bytes":
        sys.stdout.buffer.write(b'{"state": "\xff"}\n')
        sys.stdout.flush()
        continue
    if kind == "error":
        reply = {"error": None if rest == "null" else rest}
    elif kind == "dup":
        reply = {"state": "duplicate"}
    else:
        reply = {"state": redez_runtime.STATE, "path": request.get("path", "")}
    print(json.dumps(reply), flush=True)
    if kind == "extra":
        print(json.dumps(reply), flush=True)
)";

// Writes the worker and its runtime module into `folder` (the installed worker's folder).
inline void installFakeRedezWorker(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "runtime");
  std::ofstream(folder / "diro_unity_learning.py") << kFakeRedezWorker;
  std::ofstream(folder / "runtime" / "redez_runtime.py") << "STATE = 'imported'\n";
}

}  // namespace diro::university::test
