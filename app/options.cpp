// The options are read by getopt_long from kLongOptions and kShortOptions.
// Before that, the arguments that make up the classic words Q and NO (within
// the first two words of the command line) are set aside, so that they are
// never taken for a FILE. The words of the KELVARIN variable go before the
// command line's, so that a later option (the command line's) wins.
// getopt_long's own messages are off: the faults are told in the program's
// own words.
#include "app/options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <string_view>
#include <vector>

#include "app/environment_options.h"
#include "pacing/line_time.h"
#include "pacing/paced_text.h"
#include "pacing/rate_steps.h"
#include "runtime/runtime.h"
#include "text/terminal_safe_name.h"
#include "text/whole_number.h"

namespace {

enum LongOnly {
    kResume = 1000,
    kNoState,
    kHistory,
    kPace,
    kAdapt,
    kTest,
    kEffective,
    kExport,
    kMerge,
    kCompleteBooks,
    kToc,
    kChapter,
};

// '-' first: every other argument comes back in its place, as code 1, so that
// options may follow FILE whatever POSIXLY_CORRECT says; ':' next: a missing
// value is told apart from an unknown option.
constexpr const char* kShortOptions = "-:r:f:wkphVc";
const option kLongOptions[] = {
    {"rate", required_argument, nullptr, 'r'},
    {"from", required_argument, nullptr, 'f'},
    {"wrap", no_argument, nullptr, 'w'},
    {"keys", no_argument, nullptr, 'k'},
    {"progress", no_argument, nullptr, 'p'},
    {"resume", no_argument, nullptr, kResume},
    {"no-state", no_argument, nullptr, kNoState},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"history", no_argument, nullptr, kHistory},
    {"pace", required_argument, nullptr, kPace},
    {"check", no_argument, nullptr, 'c'},
    {"adapt", no_argument, nullptr, kAdapt},
    {"test", no_argument, nullptr, kTest},
    {"effective", no_argument, nullptr, kEffective},
    {"export", required_argument, nullptr, kExport},
    {"merge", required_argument, nullptr, kMerge},
    {"complete-books", no_argument, nullptr, kCompleteBooks},
    {"toc", no_argument, nullptr, kToc},
    {"chapter", required_argument, nullptr, kChapter},
    {nullptr, 0, nullptr, 0},
};

// The options that print something and exit instead of pacing: taken from the
// command line only, never from KELVARIN, whose other options still apply (a
// variable that turned every run into a history would pace nothing). An
// option of that kind is added here beside its row above.
const int kPrintAndExitOptions[] = {'h', 'V', kHistory};

bool PrintsAndExits(int code) {
    for (int listed : kPrintAndExitOptions)
        if (listed == code) return true;
    return false;
}

constexpr const char* kRateFault = "the rate must be a whole number from 100 to 2000";
constexpr const char* kPaceFault =
    "the pace must be a whole number of milliseconds from 24 to 1800";
// The last line --from takes: the last line a loading then stores still
// has a number that fits 32 bits.
constexpr std::int64_t kLastFromLine = INT32_MAX - kMostPacedLines;
std::string FromFault() {
    return "the line to start from must be a whole number from 1 to " +
           std::to_string(kLastFromLine);
}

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
std::vector<char*> ArgumentsForOptions(int argc, const char* const* argv,
                                       std::vector<std::string>& environmentWords) {
    std::vector<char*> kept{const_cast<char*>(argv[0])};
    for (std::string& word : environmentWords) kept.push_back(word.data());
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
        for (const std::string& word : {options.file, file}) {
            if (!IsClassicWord(word, "Q", "NO")) continue;
            fault = "the words Q and NO go first, before any option or FILE ('" + word +
                    "' was taken for a FILE)";
            return false;
        }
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
    std::vector<std::string> environmentWords;
    std::string fault;
    if (!EnvironmentOptionWords(std::getenv("KELVARIN"), environmentWords, fault))
        return Refuse(fault);
    std::vector<char*> arguments = ArgumentsForOptions(argc, argv, environmentWords);
    int count = int(arguments.size()) - 1;
    // Arguments 1 to `fromEnvironment` are the variable's.
    int fromEnvironment = int(environmentWords.size());
    // Where --from and --resume came from, for the command line to win.
    int fromAt = 0, resumeAt = 0, chapterAt = 0;
    opterr = 0;
    optind = 0; // getopt_long starts afresh, also for a second run in one process
    for (;;) {
        int index = optind;
        int code = getopt_long(count, arguments.data(), kShortOptions, kLongOptions, nullptr);
        if (code == -1) break;
        // The argument the option stands in (optind is 0 before the first).
        bool inVariable = std::max(index, 1) <= fromEnvironment;
        if (inVariable && PrintsAndExits(code)) continue;
        // A fault of the variable's words says so.
        std::string where = optind - 1 <= fromEnvironment ? "in KELVARIN: " : "";
        std::int64_t value = 0;
        switch (code) {
        case 'r':
            if (optarg == nullptr || !ParseWholeNumber(optarg, kLowestRate, kHighestRate, value))
                return Refuse(where + kRateFault);
            options.rate = std::int16_t(value);
            break;
        case kPace:
            if (optarg == nullptr ||
                !ParseWholeNumber(optarg, kFastestPaceUnit, kSlowestPaceUnit, value))
                return Refuse(where + kPaceFault);
            options.paceUnit = std::int32_t(value);
            break;
        case 'f':
            if (optarg == nullptr || !ParseWholeNumber(optarg, 1, kLastFromLine, value))
                return Refuse(where + FromFault());
            options.fromLine = std::int32_t(value);
            fromAt = optind - 1;
            break;
        case 1:
            if (!where.empty())
                return Refuse("KELVARIN may hold only options, not '" + std::string(optarg) + "'");
            if (!TakeFile(optarg, options, fault)) return Refuse(fault);
            break;
        case 'w': options.wrap = true; break;
        case 'k': options.steeringKeys = true; break;
        case 'p': options.progress = true; break;
        case kResume:
            options.resume = true;
            resumeAt = optind - 1;
            break;
        case kNoState: options.rememberPositions = false; break;
        case kHistory: options.history = true; break;
        case 'c': options.check = true; break;
        case kAdapt: options.adapt = true; break;
        case kTest: options.test = true; break;
        case kEffective: options.effective = true; break;
        case kExport:
            if (optarg == nullptr ||
                (std::string_view(optarg) != "csv" && std::string_view(optarg) != "json"))
                return Refuse(where + "the export format must be csv or json");
            options.exportFormat = optarg;
            break;
        case kMerge:
            if (optarg == nullptr || *optarg == '\0')
                return Refuse(where + "--merge needs the path of another reading log");
            options.mergeFile = optarg;
            break;
        case kCompleteBooks: options.completeBooks = true; break;
        case kToc:
            // A table of contents in every run would be no reading at all.
            if (where.empty()) options.toc = true;
            break;
        case kChapter:
            if (optarg == nullptr || WordsOfText(optarg).empty())
                return Refuse(where + "--chapter needs a chapter's number or its title's words");
            options.chapter = optarg;
            chapterAt = optind - 1;
            break;
        case 'h': options.ask = ProgramOptions::kHelp; return CommandLineVerdict::Answered;
        case 'V': options.ask = ProgramOptions::kVersion; return CommandLineVerdict::Answered;
        case ':': return Refuse(where + "option '--" + LongName(optopt) + "' needs a value");
        default: {
            // The argument getopt_long stopped at: the one it has just passed,
            // or, inside a group of short options, the one it is still in.
            int at = optind > index ? optind - 1 : index;
            std::string written = at < count && arguments[std::size_t(at)] != nullptr
                                      ? arguments[std::size_t(at)]
                                      : "";
            return Refuse(where + UnknownOptionFault(written, optopt));
        }
        }
    }
    // After "--", the rest are FILEs.
    for (int i = optind; i < count; i++) {
        if (i <= fromEnvironment)
            return Refuse("KELVARIN may hold only options, not '" +
                          std::string(arguments[std::size_t(i)]) + "'");
        if (!TakeFile(arguments[std::size_t(i)], options, fault)) return Refuse(fault);
    }
    // The command line wins over the variable: a --from there leaves out the
    // variable's --resume, and the other way round; so does a standard input.
    if (options.resume && options.fromLine > 0 &&
        (resumeAt <= fromEnvironment) != (fromAt <= fromEnvironment)) {
        if (resumeAt <= fromEnvironment) {
            options.resume = false;
        } else {
            options.fromLine = 0;
        }
    }
    if (options.resume && resumeAt <= fromEnvironment && options.fileGiven && options.file == "-")
        options.resume = false;
    // So does --chapter over the variable's --from or --resume.
    if (!options.chapter.empty() && chapterAt > fromEnvironment) {
        if (resumeAt <= fromEnvironment) options.resume = false;
        if (fromAt <= fromEnvironment) options.fromLine = 0;
    }
    if (!options.chapter.empty() && chapterAt <= fromEnvironment &&
        (options.fromLine > 0 || options.resume) &&
        (fromAt > fromEnvironment || resumeAt > fromEnvironment))
        options.chapter.clear();
    if (options.resume && options.fromLine > 0)
        return Refuse("--from and --resume do not go together");
    if (options.adapt && !options.check) return Refuse("--adapt goes with --check");
    if (options.test && (options.resume || options.fromLine > 0 || options.history))
        return Refuse("--test reads from the book's place: not with --from, --resume or --history");
    if (!options.chapter.empty() && options.fromLine > 0)
        return Refuse("--chapter and --from do not go together");
    if (!options.chapter.empty() && options.resume)
        return Refuse("--chapter and --resume do not go together");
    if (options.toc && (!options.fileGiven || options.file == "-"))
        return Refuse("--toc needs a FILE by name");
    if (options.resume && options.fileGiven && options.file == "-")
        return Refuse("--resume needs a FILE by name, not the standard input");
    return CommandLineVerdict::Run;
}
