// A comprehension question on the screen (comprehension_question.h): it fills
// the screen, is answered with one key, and the answer shows right or wrong
// for a moment. The question's time is the reader's: it is no item of the
// pace clock and counts in no reading figure.
//
//   row 3   "Which word is missing from this line?" or
//           "Did this line appear in what you have just read?"
//   row 6   the line (a missing word as underscores)
//   rows 9, 11, 13, 15   the choices "1  harbour" to "4  ..."
//   row 18  "Press 1, 2, 3 or 4." or "Press Y for yes or N for no."
//   row 21  after the answer: "Right." or "Wrong: the answer was 3, harbour."
//           ("Wrong: it appeared." / "Wrong: it comes later in the text.")
//
// Only the answer keys (and Esc) are taken; any other key is read and does
// nothing.
#pragma once

#include "pacing/comprehension_question.h"

enum class Answer { kRight, kWrong, kStopped };

// How long the verdict stays, in milliseconds.
constexpr unsigned kVerdictMs = 1200;

// Clears the screen, asks `question`, reads the keys until an answer (or Esc:
// kStopped, nothing shown), shows the verdict for kVerdictMs, and returns
// with the whole screen as the window and the screen cleared.
Answer AskQuestion(const Question& question);
