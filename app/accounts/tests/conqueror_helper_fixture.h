#pragma once

// A stand-in of the installed Vizudavar passage helper: a python3 script written into a
// temporary HOME where the installed helper would be. What it answers depends on the
// question:
//   "passages:N"      N passages of corpus revision "rev-7"
//   "bounds:S:E"      one passage with those word bounds
//   "revision:R"      no passages, corpus revision R
//   "hold"            no answer until the next request arrives; then that late answer first
//   "id:X"            an answer carrying request id X ("previous" for the previous request's)
//   "protocol:P"      an answer of protocol P
//   "shape:S"         "array" (a list), "no-passages", "text-passage", "not-json"
//   "exit"            the helper ends
// Every request line, with the helper's process id and the two environment variables, goes
// to requests.log beside the script.

#include <diro/accounts/ostrel_conqueror_context.h>
#include <diro/testing/temporary_directory.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace diro::accounts::testing {

inline constexpr const char* kConquerorHelperScript = R"PY(
import json, os, sys

root = os.path.dirname(os.path.abspath(__file__))
log = open(os.path.join(root, "requests.log"), "a")
held = None
previous = None

def passage(start=0, end=5, n=0):
    return {"bookId": "book-%d" % n, "title": "Genesis", "source": "codex/genesis",
            "matchedTerm": "ark", "wordStart": start, "wordEnd": end,
            "text": "Make thee an ark of gopher wood %d" % n}

def answer(request_id, question):
    reply = {"protocol": "conqueror.context.v1", "requestId": request_id,
             "corpusRevision": "rev-7", "passages": [passage()]}
    kind, _, rest = question.partition(":")
    if kind == "passages":
        reply["passages"] = [passage(n=n) for n in range(int(rest))]
    elif kind == "bounds":
        start, end = rest.split(":")
        reply["passages"] = [passage(int(start), int(end))]
    elif kind == "revision":
        reply["corpusRevision"] = rest
        reply["passages"] = []
    elif kind == "id":
        reply["requestId"] = previous if rest == "previous" else rest
    elif kind == "protocol":
        reply["protocol"] = rest
    elif kind == "shape":
        if rest == "array":
            return json.dumps([reply])
        if rest == "no-passages":
            del reply["passages"]
        if rest == "text-passage":
            reply["passages"] = ["Genesis 6:14"]
        if rest == "not-json":
            return "this is not json"
    return json.dumps(reply)

for line in sys.stdin:
    request = json.loads(line)
    log.write(json.dumps({"pid": os.getpid(), "request": request,
                          "pythonpath": os.environ.get("PYTHONPATH"),
                          "manifest": os.environ.get("OSTREL_CONQUEROR_MANIFEST")}) + "\n")
    log.flush()
    question = request["question"]
    if held is not None:
        print(held, flush=True)
        held = None
    if question == "exit":
        sys.exit(0)
    text = answer(request["requestId"], question)
    if question == "hold":
        held = text
        # Wakes the client's main loop, which reads and drops standard error.
        print("holding", file=sys.stderr, flush=True)
    else:
        print(text, flush=True)
    previous = request["requestId"]
)PY";

// A temporary HOME with the stand-in installed.
class ConquerorHelperHome {
 public:
  ConquerorHelperHome() {
    std::filesystem::create_directories(root());
    std::ofstream(root() / "diro_conqueror_context.py") << kConquerorHelperScript;
  }

  std::string home() const { return home_.path().string(); }
  std::filesystem::path root() const {
    return DiroOstrelConquerorContext::installedRoot(home_.path().string());
  }
  // The logged request lines, each a JSON object {pid, request, pythonpath, manifest}.
  std::vector<platform::Json> requests() const {
    std::vector<platform::Json> lines;
    std::ifstream log(root() / "requests.log");
    for (std::string line; std::getline(log, line);) lines.push_back(platform::Json::parse(line));
    return lines;
  }

 private:
  diro::testing::TemporaryDirectory home_{"diro-conqueror-home"};
};

}  // namespace diro::accounts::testing
