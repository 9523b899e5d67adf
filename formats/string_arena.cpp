// A string longer than a block gets a block of its own; the block being
// filled stays the last one, so that the room left in it is not lost.
#include "formats/string_arena.h"

#include <cstring>

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

} // namespace

std::string_view StringArena::Keep(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > kBlockBytes) {
        auto block = std::make_unique<char[]>(text.size());
        char* at = block.get();
        std::memcpy(at, text.data(), text.size());
        if (blocks_.empty()) {
            blocks_.push_back(std::move(block));
            used_ = size_ = 0; // no room: the next string starts a block
        } else {
            blocks_.insert(blocks_.end() - 1, std::move(block));
        }
        return {at, text.size()};
    }
    if (blocks_.empty() || size_ - used_ < text.size()) {
        blocks_.push_back(std::make_unique<char[]>(kBlockBytes));
        used_ = 0;
        size_ = kBlockBytes;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return {at, text.size()};
}

void StringArena::Clear() {
    blocks_.clear();
    used_ = size_ = 0;
}
