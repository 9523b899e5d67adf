// Texts for the comprehension questions' tests: lines of 18 words, 3 of them
// rare (each stands once in the whole text), the rest a handful of short
// common words; and the paced text made of such lines.
#pragma once

#include <string>
#include <vector>

#include "pacing/comprehension_question.h"
#include "pacing/paced_text.h"

// Line k (from 1): 18 words, 62 columns.
std::string QuizLine(int k);

// Lines 1 to `count`, each ending in CR LF.
std::string QuizText(int count);

// Fills `text` with `lines` (each its own block); gives them back with
// ReleaseLineBlocks.
void FillPacedText(PacedText& text, const std::vector<std::string>& lines);

// The question a display that started at line 1 asks on lines `first` to
// `last` of QuizLine(1) to QuizLine(count).
Question QuizQuestion(int count, int first, int last);

// The key that answers `question` wrong.
char WrongKey(const Question& question);
