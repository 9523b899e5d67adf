/*
 * Draws one question over the whole screen and waits until a key that fits its kind, or Esc, comes
 * in. AnswerKey brings the key to one form, Accepted filters it, and RightKey gives the key it is
 * compared with for the verdict.
 */
#include "pacing/question_screen.h"

#include <string>

#include "console/console.h"
#include "console/key_codes.h"

namespace {

constexpr int kQuestionColumn = 10;

// The answer key's character in lower case, or 0 for none; Esc is 27. The
// second code of an extended key is read and dropped.
int AnswerKey() {
    int code = NextKeyCode();
    if (code == 0) {
        // Left unread, the second code would arrive as the next key and could pass for an answer.
        // The 0 returned is not accepted, so the wait goes on.
        NextKeyCode();
        return 0;
    }
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    return code;
}

bool Accepted(const Question& q, int key) {
    if (key == kEscapeKey) return true;
    if (q.kind == QuestionKind::kMissingWord) return key >= '1' && key <= '4';
    return key == 'y' || key == 'n';
}

// The answer counts from 1 and the choices from 0: answer 3 names choices[2]. For the other kind,
// 1 stands for yes.
std::string Verdict(const Question& q, bool right) {
    if (right) return "Right.";
    if (q.kind == QuestionKind::kMissingWord)
        return "Wrong: the answer was " + std::to_string(q.answer) + ", " +
               q.choices[std::size_t(q.answer - 1)] + ".";
    return q.answer == 1 ? "Wrong: it appeared." : "Wrong: it comes later in the text.";
}

} // namespace

Answer AskQuestion(const Question& q) {
    SetWindow(1, 1, kScreenColumns, kScreenRows);
    ClearWindow();
    bool missingWord = q.kind == QuestionKind::kMissingWord;
    MoveCursor(kQuestionColumn, 3);
    WriteText(missingWord ? "Which word is missing from this line?"
                          : "Did this line appear in what you have just read?");
    MoveCursor(1, 6);
    WriteTextAsGlyphs(q.text);
    if (missingWord) {
        for (int choice = 1; choice <= 4; choice++) {
            MoveCursor(kQuestionColumn, 7 + 2 * choice);
            WriteText(std::to_string(choice) + "  ");
            WriteTextAsGlyphs(q.choices[std::size_t(choice - 1)]);
        }
    }
    MoveCursor(kQuestionColumn, 18);
    WriteText(missingWord ? "Press 1, 2, 3 or 4." : "Press Y for yes or N for no.");
    int key = 0;
    // The loop needs no body: the condition itself reads each key into `key`, which holds the
    // accepted one afterwards.
    while (!Accepted(q, key = AnswerKey())) {
    }
    // Stands unless an answer key came, so Esc skips both the verdict and its delay.
    Answer answer = Answer::kStopped;
    if (key != kEscapeKey) {
        bool right = key == RightKey(q);
        MoveCursor(kQuestionColumn, 21);
        WriteText(Verdict(q, right));
        DelayMs(kVerdictMs);
        answer = right ? Answer::kRight : Answer::kWrong;
    }
    ClearWindow();
    return answer;
}
