// Runs a piece of a test with the standard output (fd 1) sent to a file, and
// gives what was written there.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

template <typename Run> std::string CaptureStandardOutput(Run run) {
    std::fflush(stdout);
    std::FILE* capture = std::tmpfile();
    int saved = dup(1);
    dup2(fileno(capture), 1);
    try {
        run();
    } catch (...) {
        dup2(saved, 1);
        close(saved);
        std::fclose(capture);
        throw;
    }
    dup2(saved, 1);
    close(saved);
    std::string written;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;) written += char(c);
    std::fclose(capture);
    return written;
}
