// The built program's .note.dlopen, read back from its ELF file: packagers'
// tools find in it every optional library the build found, by the soname the
// build read from that library's file.
#include <gtest/gtest.h>

#include <elf.h>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

struct Note {
    std::string owner;
    std::uint32_t type = 0;
    std::string description;
};

// The notes of the section `name` of the 64-bit ELF file `path`.
std::vector<Note> NotesOfSection(const std::string& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), {});
    std::vector<Note> notes;
    if (file.size() < sizeof(Elf64_Ehdr) || file.compare(0, 4, ELFMAG) != 0 ||
        file[EI_CLASS] != ELFCLASS64) {
        ADD_FAILURE() << path << " is no 64-bit ELF file";
        return notes;
    }
    const auto& header = *reinterpret_cast<const Elf64_Ehdr*>(file.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file.data() + header.e_shoff);
    const char* names = file.data() + sections[header.e_shstrndx].sh_offset;
    for (int i = 0; i < header.e_shnum; i++) {
        const Elf64_Shdr& section = sections[i];
        if (name != names + section.sh_name) continue;
        EXPECT_EQ(section.sh_type, std::uint32_t(SHT_NOTE));
        EXPECT_TRUE(section.sh_flags & SHF_ALLOC) << "a note the loader maps";
        EXPECT_FALSE(section.sh_flags & SHF_WRITE);
        std::size_t at = section.sh_offset, end = section.sh_offset + section.sh_size;
        auto aligned = [](std::size_t n) { return (n + 3) & ~std::size_t(3); };
        while (at + sizeof(Elf64_Nhdr) <= end) {
            const auto& note = *reinterpret_cast<const Elf64_Nhdr*>(file.data() + at);
            at += sizeof note;
            Note read;
            read.owner.assign(file.data() + at, note.n_namesz);
            at += aligned(note.n_namesz);
            read.description.assign(file.data() + at, note.n_descsz);
            at += aligned(note.n_descsz);
            read.type = note.n_type;
            notes.push_back(read);
        }
        EXPECT_EQ(at, end) << "notes fill the section";
    }
    return notes;
}

TEST(DlopenNote, NamesEveryOptionalLibraryByTheSonameTheBuildFound) {
    std::vector<Note> notes = NotesOfSection(KELVARIN_BINARY, ".note.dlopen");
    ASSERT_EQ(notes.size(), 1u);
    const Note& note = notes[0];
    EXPECT_EQ(note.owner, std::string("FDO", 4)); // with its terminating 0
    EXPECT_EQ(note.type, 0x407c0c0au);
    ASSERT_FALSE(note.description.empty());
    EXPECT_EQ(note.description.back(), '\0');
    std::string json = note.description.c_str();

    // A JSON array of objects, each naming a feature, what it gives, how much
    // the program wants it and the soname to load.
    const std::string entry =
        R"re(\{"feature":"[a-z]+","description":"[^"\\]+",)re"
        R"re("priority":"(recommended|suggested)","soname":\["([^"\\]+)"\]\})re";
    EXPECT_TRUE(std::regex_match(json, std::regex("\\[" + entry + "(," + entry + ")*\\]"))) << json;
    std::multiset<std::string> named;
    std::regex one(entry);
    for (auto it = std::sregex_iterator(json.begin(), json.end(), one);
         it != std::sregex_iterator(); ++it)
        named.insert((*it)[2]);

    std::multiset<std::string> found = {KELVARIN_ARCHIVE_SONAME, KELVARIN_XML_SONAME};
    if (KELVARIN_BUILT_WITH_SOUND) found.insert(KELVARIN_ALSA_SONAME);
    EXPECT_EQ(named, found) << json;
}

} // namespace
