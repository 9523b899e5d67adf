// Writing to a file descriptor: every layer's one way to write a whole text.
#pragma once

#include <string_view>

// Writes all of `bytes` to `fd`, going on after a signal (EINTR) or a partial
// write. Gives false when the descriptor fails or takes nothing (the rest is
// then not written).
bool WriteAll(int fd, std::string_view bytes);
