/*
 * Runs the program's main sequence inside the test process with a scripted set of keys and hands
 * back what it showed and printed, next to helpers that build keys, expected screens and files.
 * RunScenario loads the keys, points the environment, standard streams and working directory at
 * per-run places, calls RunKelvarin, then collects the recorded frames and captured output.
 * Because these are process-wide settings, runs must follow one another, not overlap. Screen
 * helpers count rows and columns from 1, while the cell arrays beneath count from 0.
 */
#include "tests/scenario.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/main_sequence.h"
#include "text/cp437.h"
#include "text/host_text.h"

namespace {

// Redirects a file descriptor for the length of a scope.
struct Redirect {
    int fd;
    int saved;
    // The old target is duplicated before dup2 replaces it; in the other order the way back would
    // be lost.
    Redirect(int fd, int replacement) : fd(fd), saved(dup(fd)) { dup2(replacement, fd); }
    ~Redirect() {
        dup2(saved, fd);
        close(saved);
    }
};

// A file that cannot be opened reads as an empty string.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The reference points into the result, so the result must outlive it.
const Screen& ScenarioResult::LastScreen() const {
    if (recording.frames.empty()) throw std::logic_error("the program presented no frame");
    return recording.frames.back().screen;
}

ScenarioResult RunScenario(const ScenarioOptions& options) {
    std::vector<std::string> arguments{"kelvarin"};
    arguments.insert(arguments.end(), options.words.begin(), options.words.end());
    std::vector<const char*> argv;
    // These pointers lead into the strings of `arguments`, which must not change until the run is
    // over.
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    std::string outputDirectory = MakeTemporaryDirectory();
    std::string outputPath = outputDirectory + "/stdout";
    std::string errorPath = outputDirectory + "/stderr";
    // Without a stateHome each run starts with an empty state; tests that pass the same one to
    // several runs let a later run find the earlier sittings.
    std::string stateHome = options.stateHome.empty() ? outputDirectory : options.stateHome;
    setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    unsetenv("KELVARIN_STATE");
    unsetenv("KELVARIN");
    // This process is found on PATH as kelvarin, as an installed program is,
    // so that the go-on command names it so.
    std::filesystem::create_directories(outputDirectory + "/bin");
    std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"),
                                    outputDirectory + "/bin/kelvarin");
    // The value is copied into a string, since the setenv below may invalidate the pointer getenv
    // returned.
    const char* path = std::getenv("PATH");
    std::string previousPath = path != nullptr ? path : "";
    setenv("PATH", (outputDirectory + "/bin:" + previousPath).c_str(), 1);
    std::filesystem::path previousDirectory = std::filesystem::current_path();
    ScenarioResult result;
    ScriptDevice(options.keys);
    {
        // Text still buffered from the test itself must leave before the switch, or it would land
        // in the captured file.
        std::fflush(stdout);
        int outputFd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Redirect output(1, outputFd);
        close(outputFd);
        std::fflush(stderr);
        int errorFd = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Redirect errors(2, errorFd);
        close(errorFd);
        int inputFd = options.standardInputFile.empty()
                          ? -1
                          : open(options.standardInputFile.c_str(), O_RDONLY);
        if (!options.standardInputFile.empty() && inputFd < 0)
            throw std::runtime_error("cannot open " + options.standardInputFile);
        // With no input file descriptor 0 is duplicated onto itself, which leaves standard input
        // as it was.
        Redirect input(0, inputFd < 0 ? 0 : inputFd);
        if (inputFd >= 0) close(inputFd);
        // Changed only after the input file is opened, so a relative standardInputFile is found
        // from the caller's directory, not the scenario's.
        if (!options.directory.empty()) std::filesystem::current_path(options.directory);
        try {
            result.exitCode = RunKelvarin(int(arguments.size()), argv.data(), result.reading);
        } catch (...) {
            std::filesystem::current_path(previousDirectory);
            setenv("PATH", previousPath.c_str(), 1);
            throw;
        }
        std::filesystem::current_path(previousDirectory);
    }
    setenv("PATH", previousPath.c_str(), 1);
    result.recording = ScriptedRecording();
    result.unreadKeys = UnreadScriptedKeys();
    std::fflush(stderr);
    // Read once the block above has ended and the test's own streams are back.
    result.standardOutput = ReadWholeFile(outputPath);
    result.standardError = ReadWholeFile(errorPath);
    return result;
}

// Gives one key per character, not per byte, each 1 ms after the last: "2000\r" at 50 becomes five
// keys at 50 to 54.
std::vector<ScriptedKey> TypedKeys(const std::string& text, long long atMs) {
    std::vector<ScriptedKey> keys;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        char32_t c;
        at += std::size_t(TakeHostCharacter(bytes + at, text.size() - at, false, c));
        keys.push_back(ScriptedKey{atMs++, int(c)});
    }
    return keys;
}

ScriptedKey Key(int code, long long atMs) {
    return ScriptedKey{atMs, code};
}

// The offset marks the key as extended, so that a scan code is told from a character with the same
// number.
ScriptedKey ExtendedKey(int scanCode, long long atMs) {
    return ScriptedKey{atMs, kExtendedKey + scanCode};
}

std::vector<ScriptedKey> operator+(std::vector<ScriptedKey> a, const std::vector<ScriptedKey>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The typed rate ends at atMs + 4, before both spaces at atMs + 10: the first starts the pacing,
// the second stops it at once.
std::vector<ScriptedKey> SkipPacingKeys(long long atMs) {
    return TypedKeys("2000\r", atMs) + std::vector{Key(' ', atMs + 10), Key(' ', atMs + 10)};
}

// Starts at the second frame because it returns the one before the prompt.
const Screen& ScreenBeforeRatePrompt(const ScenarioResult& result) {
    const std::vector<RecordedFrame>& frames = result.recording.frames;
    for (std::size_t i = 1; i < frames.size(); i++)
        if (TextAt(frames[i].screen, 10, 10, 28) == "Words per minute for pacing:")
            return frames[i - 1].screen;
    throw std::logic_error("the rate prompt never appeared after another screen");
}

std::string RowText(const Screen& screen, int row) {
    return TextAt(screen, 1, row, kScreenColumns);
}

// Clipped at the right edge: five cells asked for from the last column give one. The row is not
// checked and must lie in 1 to kScreenRows. The length counts cells, so the string may hold more
// bytes.
std::string TextAt(const Screen& screen, int column, int row, int length) {
    std::string text;
    for (int c = column; c < column + length && c <= kScreenColumns; c++)
        text += CellGlyph(screen, screen.cells[row - 1][c - 1]);
    return text;
}

std::vector<std::string> RowGlyphs(const Screen& screen, int row) {
    std::vector<std::string> glyphs;
    for (const Cell& cell : screen.cells[row - 1]) glyphs.emplace_back(CellGlyph(screen, cell));
    return glyphs;
}

// Builds an expected screen from host text, one grapheme to a cell. Rows and graphemes beyond the
// screen are dropped, and cells not reached keep their default.
Screen ScreenOf(const std::vector<std::string>& rows, int cursorColumn, int cursorRow) {
    Screen screen;
    for (std::size_t r = 0; r < rows.size() && r < std::size_t(kScreenRows); r++) {
        std::string_view row = rows[r];
        std::size_t at = 0;
        for (int c = 0; at < row.size() && c < kScreenColumns; c++) {
            int columns;
            std::size_t length = NextGrapheme(row.substr(at), columns);
            std::string_view grapheme = row.substr(at, length);
            at += length;
            // Codes below 128 show their cp437 glyph, other bytes that are
            // not UTF-8 too.
            std::string cell;
            const auto* bytes = reinterpret_cast<const unsigned char*>(grapheme.data());
            // A grapheme may hold several characters, such as a letter and a combining mark; all
            // go into the one cell.
            for (std::size_t i = 0; i < grapheme.size();) {
                char32_t ch;
                i += std::size_t(TakeHostCharacter(bytes + i, grapheme.size() - i, false, ch));
                char utf8[4];
                int n = ch < 128 ? Cp437GlyphUtf8(std::uint8_t(ch), utf8) : EncodeUtf8(ch, utf8);
                cell.append(utf8, std::size_t(n));
            }
            SetCellGlyph(screen, screen.cells[r][c], cell);
            if (columns == 2 && c + 1 < kScreenColumns) {
                screen.cells[r][c].wide = true;
                // The second half of a wide grapheme holds an empty glyph, and stepping c past it
                // puts the next grapheme two columns on. In the last column there is no room for
                // it, so the cell is not marked wide.
                SetCellGlyph(screen, screen.cells[r][++c], "");
            }
        }
    }
    screen.cursorColumn = cursorColumn;
    screen.cursorRow = cursorRow;
    return screen;
}

// Returns an empty string when cells and cursor agree.
std::string ScreenDifference(const Screen& expected, const Screen& actual) {
    std::string report;
    for (int row = 1; row <= kScreenRows; row++) {
        for (int column = 1; column <= kScreenColumns; column++) {
            const Cell& e = expected.cells[row - 1][column - 1];
            const Cell& a = actual.cells[row - 1][column - 1];
            if (SameCell(expected, e, actual, a)) continue;
            report += "first difference in row " + std::to_string(row) + " at column " +
                      std::to_string(column) + ":\n  expected |" + RowText(expected, row) +
                      "|\n  actual   |" + RowText(actual, row) + "|\n";
            // One difference a row is enough, as the report shows both rows whole.
            break;
        }
    }
    if (expected.cursorColumn != actual.cursorColumn || expected.cursorRow != actual.cursorRow)
        report += "cursor expected at (" + std::to_string(expected.cursorColumn) + ", " +
                  std::to_string(expected.cursorRow) + "), is at (" +
                  std::to_string(actual.cursorColumn) + ", " + std::to_string(actual.cursorRow) +
                  ")\n";
    return report;
}

namespace {
// Declared before gRemoveAtExit, so it is destroyed after it and the list still exists when the
// directories are removed.
std::vector<std::string> gTemporaryDirectories;
struct RemoveTemporaryDirectories {
    ~RemoveTemporaryDirectories() {
        for (const std::string& d : gTemporaryDirectories) std::filesystem::remove_all(d);
    }
} gRemoveAtExit;
} // namespace

std::string MakeTemporaryDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelvarin-test-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so `pattern` now holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    gTemporaryDirectories.push_back(pattern);
    return pattern;
}

// Binary mode keeps line ends such as "\r\n" byte for byte; an existing file is replaced.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}
