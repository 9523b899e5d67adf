// Makes the README's pictures from a real run of the whole program: the
// program runs in-process on the scripted device with a fixed script of keys
// (on through the title and the guide, the sample text typed at the prompt, a
// rate, the start key), and chosen frames of that run are written as SVG.
//
//   kelvarin_pictures <source directory> <output directory>
//
// The run starts in the source directory, where KELVARIN.DOC and the sample
// text are. A frame is chosen by a text that it shows at a place: the first
// (or the last) frame that shows it. A picture whose frame is not found is an
// error, so a change of the program cannot leave a picture silently stale.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/scenario.h"
#include "tools/screen_svg.h"

namespace {

struct PictureChoice {
    const char* file;
    const char* caption;
    int column, row;  // where the frame shows
    const char* text; // this text
    bool lastFrame;   // the last such frame rather than the first
};

const PictureChoice kPictures[] = {
    {"title.svg", "kelvarin's title after its two sweeps, waiting for a key", 25, 24,
     " Hit the space bar to continue. ", false},
    {"viewer.svg", "kelvarin showing its guide, KELVARIN.DOC, in the viewer", 1, 25,
     "COMMANDS:", false},
    {"prompt.svg", "kelvarin asking for the text to pace, with the sample's path typed", 10, 10,
     "Path and Name of text file to display : ", true},
    {"pacing.svg", "kelvarin pacing the sample text: its fifth line alone on row 5", 1, 5,
     "attention goes when it wanders", false},
    {"page-end.svg", "kelvarin at the end of a page of the sample text", 5, 25,
     "==> GO TO TOP OF SCREEN", false},
};

const char kSamplePath[] = "samples/reading.txt";
const char kRate[] = "250";

std::vector<ScriptedKey> KeyScript() {
    constexpr int kEsc = 27;
    return std::vector<ScriptedKey>{Key(' ')}    // the title
           + std::vector<ScriptedKey>{Key(kEsc)} // the guide
           + TypedKeys(std::string(kSamplePath) + "\r") + TypedKeys(std::string(kRate) + "\r") +
           std::vector<ScriptedKey>{Key(' ')}; // the start screen
}

const Screen* ChosenFrame(const DeviceRecording& recording, const PictureChoice& choice) {
    const Screen* chosen = nullptr;
    std::string text = choice.text;
    for (const RecordedFrame& frame : recording.frames) {
        if (TextAt(frame.screen, choice.column, choice.row, int(text.size())) != text) continue;
        chosen = &frame.screen;
        if (!choice.lastFrame) break;
    }
    return chosen;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out.flush());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source directory> <output directory>\n", argv[0]);
        return 2;
    }
    std::string outputDirectory = argv[2];
    ScenarioResult run = RunScenario({.keys = KeyScript(), .directory = argv[1]});
    if (run.exitCode != 0) {
        std::fprintf(stderr, "the run ended with exit code %d\n", run.exitCode);
        return 1;
    }
    int failures = 0;
    for (const PictureChoice& choice : kPictures) {
        const Screen* screen = ChosenFrame(run.recording, choice);
        std::string path = outputDirectory + "/" + choice.file;
        if (!screen) {
            std::fprintf(stderr, "%s: no frame shows \"%s\" at (%d, %d)\n", choice.file,
                         choice.text, choice.column, choice.row);
            failures++;
        } else if (!WriteWholeFile(path, ScreenToSvg(*screen, choice.caption))) {
            std::fprintf(stderr, "%s: cannot write it\n", path.c_str());
            failures++;
        } else {
            std::printf("%s\n", path.c_str());
        }
    }
    return failures == 0 ? 0 : 1;
}
