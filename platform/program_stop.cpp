// Stopping the program: the console is closed and the stop is carried to the
// program's entry as a ProgramStop.
#include "platform/console.h"
#include "platform/runtime.h"

void StopProgram(int exitCode) {
    CheckBreak();
    CloseConsole();
    throw ProgramStop{exitCode};
}
