// Items found by a name: a hash table that holds only the items' numbers (4
// bytes a slot, at most half of the slots filled), the names staying where
// the caller keeps them. The first item added under a name is the one found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class NameIndex {
  public:
    static constexpr std::uint32_t kNone = 0xffffffff;

    // Adds item `k` under `name` unless an item is there already; gives the
    // item found there afterwards (`k` when it was added). `nameOf(i)` gives
    // the name of item i added before. Throws std::bad_alloc when memory runs
    // out.
    template <class NameOf>
    std::uint32_t Add(std::string_view name, std::uint32_t k, const NameOf& nameOf) {
        if (2 * (count_ + 1) > slots_.size()) Grow(nameOf);
        std::size_t at = SlotOf(name, nameOf);
        if (slots_[at] != 0) return slots_[at] - 1;
        slots_[at] = k + 1;
        count_++;
        return k;
    }

    // The item under `name`, or kNone.
    template <class NameOf> std::uint32_t Find(std::string_view name, const NameOf& nameOf) const {
        if (slots_.empty()) return kNone;
        std::uint32_t slot = slots_[SlotOf(name, nameOf)];
        return slot == 0 ? kNone : slot - 1;
    }

    // Frees the table.
    void Clear() {
        slots_ = {};
        count_ = 0;
    }

  private:
    // The slot that holds `name`, or the empty one where it would go.
    template <class NameOf> std::size_t SlotOf(std::string_view name, const NameOf& nameOf) const {
        std::size_t mask = slots_.size() - 1;
        std::size_t at = std::hash<std::string_view>{}(name)&mask;
        while (slots_[at] != 0 && nameOf(slots_[at] - 1) != name) at = (at + 1) & mask;
        return at;
    }

    template <class NameOf> void Grow(const NameOf& nameOf) {
        std::vector<std::uint32_t> old(slots_.empty() ? 16 : 2 * slots_.size(), 0);
        old.swap(slots_);
        std::size_t mask = slots_.size() - 1;
        for (std::uint32_t slot : old) {
            if (slot == 0) continue;
            std::size_t at = std::hash<std::string_view>{}(nameOf(slot - 1)) & mask;
            while (slots_[at] != 0) at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }

    std::vector<std::uint32_t> slots_; // item + 1, 0 when empty
    std::size_t count_ = 0;
};
