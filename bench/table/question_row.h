// Making a comprehension question at a page end, on the most a loading keeps
// of a 5 MB book: 1999 lines of generated prose (words drawn from a vocabulary
// of 20,000 by a Zipf-like law, as in real text), timed in-process. Measured:
// each question on a stretch of two pages, at every second page end of the
// text, and the word counts made once before the first line.
#pragma once

#include "bench/table/run_stats.h"

struct QuestionFigures {
    RunStats question; // ms, one question
    RunStats counting; // ms, the word counts of the loaded text
    double worstQuestion = 0;
    int questions = 0;
    long long bookBytes = 0; // of the generated book the lines come from
};

QuestionFigures MeasureQuestions();
