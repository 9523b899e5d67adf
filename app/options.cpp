// The options are read by getopt_long from kLongOptions and kShortOptions.
// Before that, the arguments that make up the classic words Q and NO (within
// the first two words of the command line) are set aside, so that they are
// never taken for a FILE. getopt_long's own messages are off: the faults are
// told in the program's own words.
#include "app/options.h"

#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <string_view>
#include <vector>

#include "runtime/runtime.h"
#include "text/terminal_safe_name.h"
#include "text/whole_number.h"

namespace {

enum LongOnly { kResume = 1000, kNoState };

// '-' first: every other argument comes back in its place, as code 1, so that
// options may follow FILE whatever POSIXLY_CORRECT says; ':' next: a missing
// value is told apart from an unknown option.
constexpr const char* kShortOptions = "-:r:f:wkphV";
const option kLongOptions[] = {
    {"rate", required_argument, nullptr, 'r'},    {"from", required_argument, nullptr, 'f'},
    {"wrap", no_argument, nullptr, 'w'},          {"keys", no_argument, nullptr, 'k'},
    {"progress", no_argument, nullptr, 'p'},      {"resume", no_argument, nullptr, kResume},
    {"no-state", no_argument, nullptr, kNoState}, {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},       {nullptr, 0, nullptr, 0},
};

constexpr const char* kRateFault = "the rate must be a whole number from 100 to 2000";
constexpr const char* kFromFault = "the line to start from must be a whole number of 1 or more";

CommandLineVerdict Refuse(const std::string& fault) {
    // The fault may quote a FILE or an option as typed: nothing of it may act
    // on the terminal.
    std::string said = NameSafeForTerminal(fault);
    std::fprintf(stderr, "kelvarin: %s\nTry 'kelvarin --help'.\n", said.c_str());
    std::fflush(stderr);
    return CommandLineVerdict::Refused;
}

// True when `word`, made upper case, is exactly `upper` or `orUpper`.
bool IsClassicWord(std::string_view word, std::string_view upper, std::string_view orUpper = "") {
    PathText made = UpperText(word);
    return TextOf(made) == upper || (!orUpper.empty() && TextOf(made) == orUpper);
}

// True when word 1 or word 2 of the command line is `upper` in any case.
bool FirstTwoWordsInclude(int argc, const char* const* argv, std::string_view upper) {
    return IsClassicWord(TextOf(CommandWord(argc, argv, 1)), upper) ||
           IsClassicWord(TextOf(CommandWord(argc, argv, 2)), upper);
}

// The arguments other than those that make up the words Q and NO among the
// first two words, with argv[0] first.
std::vector<char*> ArgumentsForOptions(int argc, const char* const* argv) {
    std::vector<char*> kept{const_cast<char*>(argv[0])};
    int wordsBefore = 0;
    for (int i = 1; i < argc; i++) {
        std::vector<std::string_view> words = WordsOfText(argv[i]);
        bool classic = !words.empty() && wordsBefore + int(words.size()) <= 2;
        for (std::string_view word : words) classic = classic && IsClassicWord(word, "Q", "NO");
        wordsBefore += int(words.size());
        if (!classic) kept.push_back(const_cast<char*>(argv[i]));
    }
    kept.push_back(nullptr);
    return kept;
}

std::string LongName(int value) {
    for (const option& o : kLongOptions)
        if (o.name != nullptr && o.val == value) return o.name;
    return "";
}

// The fault of an option that getopt_long did not take: `written` is the
// argument as it stands, `shortCode` getopt_long's optopt.
std::string UnknownOptionFault(const std::string& written, int shortCode) {
    if (written.rfind("--", 0) != 0)
        return "unknown option '-" + std::string(1, char(shortCode ? shortCode : '?')) + "'";
    std::string name = written.substr(2, written.find('=') - 2);
    if (shortCode != 0) return "option '--" + LongName(shortCode) + "' takes no value";
    std::string matches;
    for (const option& o : kLongOptions) {
        if (o.name == nullptr || std::string_view(o.name).rfind(name, 0) != 0) continue;
        matches += (matches.empty() ? "" : ", ") + std::string("--") + o.name;
    }
    if (!name.empty() && matches.find(',') != std::string::npos)
        return "option '--" + name + "' is ambiguous (" + matches + ")";
    return "unknown option '--" + name + "'";
}

bool StateTurnedOff() {
    const char* state = std::getenv("KELVARIN_STATE");
    return state != nullptr && strcasecmp(state, "off") == 0;
}

// Takes `file` as the FILE; false with the fault when it cannot be.
bool TakeFile(const std::string& file, ProgramOptions& options, std::string& fault) {
    if (file.empty()) {
        fault = "an empty FILE names no file";
        return false;
    }
    if (options.fileGiven) {
        fault = "only one FILE can be paced, not '" + options.file + "' and '" + file + "'";
        return false;
    }
    options.fileGiven = true;
    options.file = file;
    return true;
}

} // namespace

CommandLineVerdict ReadCommandLine(int argc, const char* const* argv, ProgramOptions& options) {
    options = ProgramOptions{};
    options.quickStart = FirstTwoWordsInclude(argc, argv, "Q");
    options.constantPace = FirstTwoWordsInclude(argc, argv, "NO");
    options.rememberPositions = !StateTurnedOff();
    std::vector<char*> arguments = ArgumentsForOptions(argc, argv);
    std::string fault;
    int count = int(arguments.size()) - 1;
    opterr = 0;
    optind = 0; // getopt_long starts afresh, also for a second run in one process
    for (;;) {
        int index = optind;
        int code = getopt_long(count, arguments.data(), kShortOptions, kLongOptions, nullptr);
        if (code == -1) break;
        std::int64_t value = 0;
        switch (code) {
        case 'r':
            if (optarg == nullptr || !ParseWholeNumber(optarg, 100, 2000, value))
                return Refuse(kRateFault);
            options.rate = std::int16_t(value);
            break;
        case 'f':
            if (optarg == nullptr || !ParseWholeNumber(optarg, 1, INT32_MAX, value))
                return Refuse(kFromFault);
            options.fromLine = std::int32_t(value);
            break;
        case 1:
            if (!TakeFile(optarg, options, fault)) return Refuse(fault);
            break;
        case 'w': options.wrap = true; break;
        case 'k': options.steeringKeys = true; break;
        case 'p': options.progress = true; break;
        case kResume: options.resume = true; break;
        case kNoState: options.rememberPositions = false; break;
        case 'h': options.ask = ProgramOptions::kHelp; return CommandLineVerdict::Answered;
        case 'V': options.ask = ProgramOptions::kVersion; return CommandLineVerdict::Answered;
        case ':': return Refuse(optopt == 'r' ? kRateFault : kFromFault);
        default: {
            // The argument getopt_long stopped at: the one it has just passed,
            // or, inside a group of short options, the one it is still in.
            int at = optind > index ? optind - 1 : index;
            std::string written = at < count && arguments[std::size_t(at)] != nullptr
                                      ? arguments[std::size_t(at)]
                                      : "";
            return Refuse(UnknownOptionFault(written, optopt));
        }
        }
    }
    // After "--", the rest are FILEs.
    for (int i = optind; i < count; i++) {
        if (!TakeFile(arguments[std::size_t(i)], options, fault)) return Refuse(fault);
    }
    if (options.resume && options.fromLine > 0)
        return Refuse("--from and --resume do not go together");
    if (options.resume && options.fileGiven && options.file == "-")
        return Refuse("--resume needs a FILE by name, not the standard input");
    return CommandLineVerdict::Run;
}
