// Runs a piece of a test with one of its output descriptors (1 or 2) sent to a
// file, and gives what was written there.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

template <typename Run> std::string CaptureOutput(int fd, Run run) {
    std::fflush(fd == 1 ? stdout : stderr);
    std::FILE* capture = std::tmpfile();
    int saved = dup(fd);
    dup2(fileno(capture), fd);
    try {
        run();
    } catch (...) {
        dup2(saved, fd);
        close(saved);
        std::fclose(capture);
        throw;
    }
    dup2(saved, fd);
    close(saved);
    std::string written;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;) written += char(c);
    std::fclose(capture);
    return written;
}

template <typename Run> std::string CaptureStandardOutput(Run run) {
    return CaptureOutput(1, run);
}
