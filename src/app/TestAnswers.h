#pragma once
// The answering hook of the program that tests run as a process; not part of the shipped program.
#include "MsgDlg.h"

namespace TestAnswers {

// How often the same box is answered with its first button before its declining one is given.
constexpr int kRepeatsAnswered = 3;
// The answer to a box asked for the timesAsked-th time.
int answer(const MsgDlg::Request &r, int timesAsked);
// Installs the answers when VANTREL_TEST_ANSWER_BOXES is set.
void install();

} // namespace TestAnswers
