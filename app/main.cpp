// The program's entry.
#include "app/main_sequence.h"
#include "console/console.h"

int main(int argc, char** argv) {
    int exitCode = RunKelvarin(argc, argv);
    // A run that SIGTERM, SIGHUP or SIGQUIT ended has recorded what it showed;
    // it now ends by that signal.
    EndBySignalIfAsked();
    return exitCode;
}
