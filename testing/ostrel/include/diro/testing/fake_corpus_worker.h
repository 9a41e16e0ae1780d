#pragma once

// A stand-in of the local corpus worker: a python3 script installed as
// "ostrel_local_context.py" where the local corpus client looks for it (give it the installed
// directory under a temporary HOME), so the real client starts it as a process and talks to it
// one JSON line at a time. Every request is appended to "requests.log" beside the script.
//
// It answers each request line by its "message":
//   "size:N"  a reply line of exactly N bytes;   "error"  an object with an "error" member;
//   "list"    a JSON list;   "twice"  two reply lines;   "garbage"  not JSON;
//   "silent"  no answer (wakes the client by a line on standard error);   "exit"  ends the
//   worker;   anything else: the request echoed ("echo") with the worker's process id ("pid"),
//   its PYTHONPATH ("pythonpath") and the corpus texts Dodure needs ("personal_ul", one text,
//   and "personal_ul_word_count", 1200).

#include <filesystem>

namespace diro::testing {

// Writes the script into `directory` (made when missing).
void writeFakeCorpusWorker(const std::filesystem::path& directory);

}  // namespace diro::testing
