// Strings of one document kept together: copied into blocks of 64 KiB that
// never move, so that a view of a kept string stays valid as long as the
// arena, through moves of the arena too. Thousands of short names (a zip's
// members, a book's ids) take their bytes and little more, in a few blocks
// that are freed together.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class StringArena {
  public:
    // A copy of `text` in the arena, valid until the arena is cleared or
    // destroyed. Throws std::bad_alloc when memory runs out.
    std::string_view Keep(std::string_view text);

    // Frees every string kept.
    void Clear();

  private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0; // of the last block
    std::size_t size_ = 0; // of the last block
};
