// The compact keeping of a book's names: strings kept in an arena stay where
// they are while more are kept, long ones too, and through a move of the
// arena; an index of item numbers finds each name's first item after it has
// grown many times, and nothing for a name never added.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "formats/name_index.h"
#include "formats/string_arena.h"

TEST(StringArenaTest, KeptStringsStayPutAsMoreAreKeptAndTheArenaMoves) {
    StringArena arena;
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; i++) texts.push_back("OEBPS/c" + std::to_string(i) + ".xhtml");
    texts.insert(texts.begin() + 7, std::string(200000, 'x')); // longer than a block
    texts.push_back(std::string(70000, 'y'));
    texts.push_back("");
    std::vector<std::string_view> kept;
    for (const std::string& text : texts) kept.push_back(arena.Keep(text));
    StringArena moved = std::move(arena);
    for (std::size_t i = 0; i < texts.size(); i++) EXPECT_EQ(kept[i], texts[i]) << i;
}

TEST(NameIndexTest, FindsTheFirstItemOfEachNameAfterGrowing) {
    std::vector<std::string> names;
    NameIndex index;
    auto nameOf = [&](std::uint32_t k) { return std::string_view(names[k]); };
    for (int i = 0; i < 5000; i++) {
        names.push_back("id" + std::to_string(i % 3000)); // 2000 names twice
        auto k = std::uint32_t(names.size() - 1);
        EXPECT_EQ(index.Add(names.back(), k, nameOf), i < 3000 ? k : std::uint32_t(i - 3000));
    }
    for (int i = 0; i < 3000; i++)
        EXPECT_EQ(index.Find("id" + std::to_string(i), nameOf), std::uint32_t(i));
    EXPECT_EQ(index.Find("id3000", nameOf), NameIndex::kNone);
    EXPECT_EQ(index.Find("", nameOf), NameIndex::kNone);
    index.Clear();
    EXPECT_EQ(index.Find("id1", nameOf), NameIndex::kNone);
}
