// Stopping the program: a pending break is acted on first (it wins over the
// stop asked for), the console is closed, the run-time error report goes to
// the standard output (on the line below the screen, when that is the
// terminal), and a ProgramStop carries the exit code to the entry.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

#include "console/console.h"
#include "runtime/runtime.h"
#include "text/terminal_safe_name.h"
#include "text/write_all.h"

namespace {

// The program's source files by module number; a place in any other file is
// module 0. New files go at the end, so that numbers stay as reported.
constexpr std::string_view kModules[] = {
    "",
    "app/main_sequence.cpp",
    "pacing/paced_loader.cpp",
    "pacing/paced_display.cpp",
    "viewer/file_opening.cpp",
    "viewer/text_viewer.cpp",
    "app/title.cpp",
    "runtime/text_file.cpp",
    "runtime/typed_number.cpp",
};

int ModuleNumber(std::string_view fileName) {
    for (int i = 1; i < int(std::size(kModules)); i++) {
        std::string_view module = kModules[i];
        if (!fileName.ends_with(module)) continue;
        std::size_t before = fileName.size() - module.size();
        if (before == 0 || fileName[before - 1] == '/') return i;
    }
    return 0;
}

} // namespace

std::string RuntimeErrorReport(int code, const std::source_location& place) {
    char report[64];
    std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.", code,
                  unsigned(ModuleNumber(place.file_name())), unsigned(place.line() & 0xFFFF));
    return report;
}

void StopProgram(int exitCode) {
    CheckBreak();
    CloseConsole();
    throw ProgramStop{exitCode};
}

void StopOnRuntimeError(int code, std::source_location place) {
    CheckBreak();
    CloseConsoleBelowScreen();
    WriteAll(1, RuntimeErrorReport(code, place) + "\r\n"); // nowhere else to report to
    throw ProgramStop{code};
}

void StopOnOpenFailure(std::string_view name, int code) {
    StopOnUnreadableText(name, std::strerror(code));
}

void StopOnUnreadableText(std::string_view name, std::string_view reason) {
    CheckBreak();
    CloseConsoleBelowScreen();
    // The name and a reason that quotes a book's parts are outside text.
    std::string message = "kelvarin: ";
    message += NameSafeForTerminal(name);
    message += ": ";
    message += NameSafeForTerminal(reason);
    message += "\n";
    WriteAll(2, message);
    throw ProgramStop{1};
}
