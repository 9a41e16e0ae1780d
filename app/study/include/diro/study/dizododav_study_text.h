#pragma once

// The text rules of a personal study (DizododavStudyClient): which words of a question or of the
// chosen verses are searched in the public Codex, the prompt sent in place of the question, and
// the form the service's answer must have. Plain functions, so the shell and tests can use them
// without a client.
//
//   std::vector<std::string> words = dizododavStudyKeywords("What is grace?", scriptures);
//   std::string prompt = dizododavStudyPrompt("What is grace?", scriptures, {}, 0);

#include <cstdint>
#include <string>
#include <vector>

namespace diro::study {

// A chosen passage of the Elvar Bible: its reference (the report coordinator passes the verse
// key) and its exact text.
struct DizododavScripture {
  std::string reference;
  std::string text;
};

// An excerpt of a study resource offered as evidence.
struct DizododavResourceEvidence {
  std::string title;
  std::string source;
  std::string text;
};

// The two texts of a study answer, as the service wrote them (not trimmed).
struct DizododavStudyAnswer {
  std::string bibleStudy;
  std::string codexStudy;
};

// Whether a request is about the chosen verses themselves: there are passages and the trimmed
// question is one of their references (any case) or a bare verse key such as "43:3:16".
bool isScriptureFocusedStudy(const std::string& question, const std::vector<DizododavScripture>& passages);

// The at most five words searched in the public Codex, in order of first appearance: the Unicode
// study words of the lower-cased question (of the passages' texts for a scripture-focused
// request, where a word must also contain a letter), longer than one character and not stop
// words. StateError "Enter a meaningful word to find matching Codex text." when none is left.
std::vector<std::string> dizododavStudyKeywords(const std::string& question,
                                                const std::vector<DizododavScripture>& passages);

// The fixed instruction, the study focus of `requestNumber` and the evidence as compact JSON.
// ArgumentError "Select valid Elvar passages and resources for study." for 0 or more than 20
// passages, more than 8 evidence items or a blank member; ArgumentError "The selected study
// text is too long. Select fewer verses or resources." when the question and the evidence pass
// 3,000 characters or the prompt 4,000.
std::string dizododavStudyPrompt(const std::string& question, const std::vector<DizododavScripture>& passages,
                                 const std::vector<DizododavResourceEvidence>& evidence,
                                 std::uint64_t requestNumber);

// The service's answer: a JSON object, maybe inside a Markdown fence (optionally labelled json),
// with exactly "bibleStudy" and "codexStudy", both texts with visible characters. FormatError
// otherwise.
DizododavStudyAnswer dizododavParseStudyAnswer(const std::string& answer);

}  // namespace diro::study
