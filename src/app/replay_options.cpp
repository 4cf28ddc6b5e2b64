// SPDX-License-Identifier: MIT
// The runner's option table, its --help text, and the parse with its error lines.
#include "replay_options.hpp"

#include <getopt.h>

#include <string_view>

#include "input_text.hpp"
#include "option_table.hpp"
#include "version.hpp"

namespace platform {
namespace {

// Parses the runner's command line into a replay_options, or prints a message and gives a status
// to end with. The parse has two stages. The loop only collects the values as text, refusing an
// option given twice; the checks after it make sure that exactly one source of keys was named and
// that the options agree with each other. Only then are the KEYS argument and the random list
// converted, so a conflict between options is reported before a mistake inside a value.
// --print-keys leaves this path early and converts its own script.
constexpr const char* program = "boltramixen-replay";

// Values from 256 up cannot collide with a letter such as 'h', and getopt_arrays makes no short
// form for them.
enum : int {
    opt_version = 256,
    opt_keys,
    opt_session,
    opt_random,
    opt_trace,
    opt_frame,
    opt_print_keys
};

// One line of --help each, in this order.
constexpr option_spec option_table[] = {
    {"help", 'h', no_argument, nullptr, "show this help and end"},
    {"version", opt_version, no_argument, nullptr, "show the version and end"},
    {"keys", opt_keys, required_argument, "FILE",
     "read KEYS from FILE (- for standard input); line ends are no keys"},
    {"session", opt_session, required_argument, "FILE",
     "play a session recorded by boltramixen --record (keys and random values)"},
    {"random", opt_random, required_argument, "LIST",
     "comma-separated values that random returns first"},
    {"trace", opt_trace, required_argument, "FILE",
     "write one line per platform call to FILE (- for standard output)"},
    {"frame", opt_frame, required_argument, "FILE",
     "write the final picture as a 640x480 PNG to FILE (- for standard output)"},
    {"print-keys", opt_print_keys, required_argument, "KEYS",
     "print the key presses that type KEYS, one a line, and end"},
};

// Written straight to out in one fixed layout, with three parts: the usage lines, the table's
// options, then the key notation and the statuses.
void print_help(std::FILE* out) {
    std::fprintf(out,
                 "Usage: %s [OPTION]... [--] KEYS\n"
                 "  or:  %s [OPTION]... --keys FILE\n"
                 "  or:  %s [OPTION]... --session FILE\n"
                 "Runs the game with no window and no sound on a virtual clock (delays take no\n"
                 "time), typing the keys KEYS gives.\n"
                 "\n",
                 program, program, program);
    // The names are padded to 20 characters; option_line never cuts a longer one.
    print_option_lines(out, option_table, 20);
    // This text is itself the format string, with no arguments after it, so a percent sign added
    // to it must be doubled.
    std::fprintf(
        out,
        "\n"
        "KEYS: each character is its own key (UTF-8 text as the code page 437 bytes the game\n"
        "window sends for it); in braces {Enter} {Esc} {Bksp} {Tab} {Ctrl-A}..{Ctrl-Z}\n"
        "{Break} {F1}..{F10} {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del},\n"
        "{xHH} for one byte ({x7B} is '{'), {wait MS} to type what follows MS ms later, {idle}\n"
        "to type it once the game has taken every key before and waits, {think MS} for a\n"
        "player's thinking time as a session records it (passed over), {Close} to close the\n"
        "window.\n"
        "\n"
        "Exit status: the game's own (0, 1, 106, 255); 99 when it waits for a key that never\n"
        "comes; 2 for a bad command line, key script or session, or output not written.\n");
}

// Prints the problem with the hint to --help and hands back the status, so each error in the parse
// is a single return.
int refuse(std::FILE* err, const std::string& problem) {
    print_refusal(err, program, problem);
    return replay_refused_status;
}

// "1,2,3": each a number from 0 to 65535; empty, no values. Nothing when one is no number,
// with that one in item.
std::optional<std::vector<uint16_t>> parse_random_list(std::string_view list, std::string& item) {
    // An empty list is a valid one with no values, and has to return here: the loop below would
    // take it as one empty piece.
    std::vector<uint16_t> values;
    if (list.empty()) return values;
    // Each turn cuts the piece up to the next comma, and the piece with no comma after it is the
    // last. For "7,12" the first comma is at 1, giving "7" and pos 2; the search from there finds
    // none, so "12" is added and the list returned.
    for (size_t pos = 0;;) {
        const size_t comma = list.find(',', pos);
        const std::string_view piece =
            list.substr(pos, comma == std::string_view::npos ? list.npos : comma - pos);
        uint16_t value = 0;
        // The uint16_t passed in is what sets the range up to 65535. item is filled only on
        // failure, for the caller's message.
        if (!platform::whole_number(piece, value)) {
            item = piece;
            return std::nullopt;
        }
        values.push_back(value);
        if (comma == std::string_view::npos) return values;
        pos = comma + 1;
    }
}

}  // namespace

// Returns -1 when the caller is to go on, otherwise the status to end with. As options are stored
// while they are read, a refusal can leave some already filled in.
int parse_replay_options(int argc, char** argv, replay_options& options, std::FILE* out,
                         std::FILE* err) {
    const getopt_arrays arrays(option_table);
    // Kept as text until the loop is over, since whether --random is allowed at all depends on
    // --session, which may come later on the line.
    std::optional<std::string> random_list;
    opterr = 0;  // the messages below name the option in one line
    optind = 0;  // a full re-initialisation: the parse may run more than once in a process
    for (;;) {
        const int c = getopt_long(argc, argv, arrays.shorts.c_str(), arrays.longs.data(), nullptr);
        if (c == -1) break;
        // The options that take a plain value only point slot at their destination and set name;
        // the shared lines after the switch do the check and the store. A case that leaves the
        // switch without setting slot would make those lines follow a null pointer.
        std::optional<std::string>* slot = nullptr;
        const char* name = nullptr;
        switch (c) {
            case 'h':
                print_help(out);
                return 0;
            case opt_version:
                std::fprintf(out, "%s %s\n", program, BOLTRAMIXEN_VERSION);
                return 0;
            case opt_keys:
                slot = &options.keys_path, name = "keys";
                break;
            case opt_session:
                slot = &options.session_path, name = "session";
                break;
            case opt_random:
                slot = &random_list, name = "random";
                break;
            case opt_trace:
                slot = &options.trace_path, name = "trace";
                break;
            case opt_frame:
                slot = &options.frame_path, name = "frame";
                break;
            case opt_print_keys: {
                // Ends the parse, as --help does: nothing else is run.
                std::string error;
                // Returns -1 without the checks below, so print_keys can be set while no source of
                // keys is. The caller has to look at print_keys before it looks for keys to play.
                options.print_keys = parse_key_script(optarg, error);
                if (!options.print_keys) return refuse(err, "--print-keys: " + error);
                return -1;
            }
            case ':':
                // A value is missing only when the option is the last argument; otherwise
                // getopt_long takes the next argument as the value, even one that begins with
                // "--".
                return refuse(err, "option '" + quoted_input(argv[optind - 1]) + "' needs a value");
            default:
                // An unknown long name leaves optopt at 0 and "--version=1" leaves it at 256,
                // neither of which is a letter to print, so the argument is quoted as typed. For
                // "-x" optopt is the letter itself.
                if (optopt >= 256 || optopt == 0)
                    return refuse(err, "unknown option '" + quoted_input(argv[optind - 1]) + "'");
                return refuse(err, std::string("unknown option '-") + char(optopt) + "'");
        }
        // Tests whether the option was seen, not whether its value has text, so "--keys= --keys=a"
        // is refused too. Here a repeat is an error, where the game's own parser lets the last one
        // win.
        if (*slot) return refuse(err, std::string("option '--") + name + "' given twice");
        *slot = optarg;
    }
    const int free_arguments = argc - optind;
    if (free_arguments > 1) return refuse(err, "more than one KEYS argument");
    // Each term is 0 or 1, so the sum is the number of sources named, and only 1 passes the two
    // tests below.
    const int sources =
        (free_arguments == 1) + bool(options.keys_path) + bool(options.session_path);
    if (sources == 0)
        return refuse(err, "no KEYS given (a KEYS argument, --keys FILE or --session FILE)");
    if (sources > 1)
        return refuse(err, "give one of a KEYS argument, --keys FILE and --session FILE");
    if (options.session_path && random_list)
        return refuse(
            err, "--random and --session do not go together: the session holds its random values");
    // An unset path compares unequal to "-", so this holds only when both were given as standard
    // output, where the trace's lines would mix with the PNG's bytes.
    if (options.trace_path == "-" && options.frame_path == "-")
        return refuse(err, "--trace - and --frame - cannot both go to standard output");
    if (free_arguments == 1) {
        std::string error;
        // With one free argument left, optind is its index. KEYS that begin with '-' need "--"
        // before them, or they are read as options.
        options.keys = parse_key_script(argv[optind], error);
        if (!options.keys) return refuse(err, "KEYS: " + error);
    }
    if (random_list) {
        std::string item;
        // forced_random stays unset without --random, but "--random=" sets it to an empty list.
        options.forced_random = parse_random_list(*random_list, item);
        if (!options.forced_random)
            return refuse(err,
                          "--random: '" + quoted_input(item) + "' is not a number from 0 to 65535");
    }
    return -1;
}

}  // namespace platform
