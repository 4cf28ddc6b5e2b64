// SPDX-License-Identifier: MIT
// The option table, the --help text made from it, and the parse with its error lines.
#include "options.hpp"

#include <getopt.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "input_text.hpp"
#include "option_table.hpp"
#include "version.hpp"

namespace platform {
namespace {

// Turns the command line into a game_options, or into a message and an exit status. The option
// table is the one source for three things: the arrays getopt_long reads, the option lines of
// --help, and the names in the error lines. parse_options acts on each option as getopt_long
// delivers it, then checks what only the whole line can show, such as a stray argument or a
// forbidden pair. Refusals go through refuse, so each prints its line and returns the same status.
constexpr const char* program = "boltramixen";

// Values of the options that have no short form.
enum : int {
    // Numbering starts at 256 so that no value can equal a short option's letter: getopt_arrays
    // and option_line both take a value below 256 for a letter. A new entry also needs its row in
    // option_table and its case in parse_options.
    opt_version = 256,
    opt_scale,
    opt_volume,
    opt_mute,
    opt_config,
    opt_hold_message,
    opt_record,
    opt_play,
    opt_captions
};

// One line of --help each, in this order.
constexpr option_spec option_table[] = {
    {"help", 'h', no_argument, nullptr, "show this help and end"},
    {"version", opt_version, no_argument, nullptr, "show the version and end"},
    {"fullscreen", 'f', no_argument, nullptr, "start in full screen (Alt+Enter toggles)"},
    {"window", 'w', no_argument, nullptr, "start in a window"},
    {"scale", opt_scale, required_argument, "MODE",
     "fit (fill, sharp; default) or integer (whole multiples)"},
    {"volume", opt_volume, required_argument, "N", "sound volume from 0 to 100 (default 100)"},
    {"mute", opt_mute, no_argument, nullptr, "no sound at all; no sound device is opened"},
    {"captions", opt_captions, no_argument, nullptr,
     "English captions of the screens beside the picture (Alt+C toggles)"},
    {"config", opt_config, required_argument, "FILE", "read and remember settings in FILE"},
    {"hold-message", opt_hold_message, no_argument, nullptr,
     "keep an error or Ctrl-Break message up until a key"},
    {"record", opt_record, required_argument, "FILE",
     "write the keys and random numbers to FILE (for a bug report)"},
    {"play", opt_play, required_argument, "FILE",
     "play a session recorded with --record in the window, in real time"},
};

// Looks up the row for a value getopt_long left in optopt. Null for a value no row has, which
// includes 0 and the letter of an unknown short option; parse_options relies on that to tell its
// errors apart.
const option_spec* find_spec(int value) {
    for (const option_spec& spec : option_table)
        if (spec.value == value) return &spec;
    return nullptr;
}

}  // namespace

// The settings path follows the system argument, not the platform of the build, so either system's
// text can be made anywhere.
std::string help_text(help_system system, help_layout layout) {
    const bool box = layout == help_layout::message_box;
    std::string text = std::string("Usage: ") + program +
                       " [OPTION]...\n"
                       "A keyboard game of bomb codes and cards on a 640x480, 16-colour screen.\n"
                       "\n";
    // Width 22 lines up the terminal's descriptions: "-h, --help" is 10 characters and gets 12
    // spaces. Width 0 asks option_line for the unpadded form.
    for (const option_spec& spec : option_table) text += option_line(spec, box ? 0 : 22);
    const char* settings = system == help_system::windows
                               ? "%APPDATA%\\boltramixen\\boltramixen.conf"
                               : "$XDG_CONFIG_HOME/boltramixen/boltramixen.conf";
    std::string rest =
        "(or BOLTRAMIXEN_CONFIG); full screen, the window size and the captions are\n"
        "remembered there. Print Screen or Ctrl+F5 saves the picture; Alt+C turns the\n"
        "English captions on or off. Exit status: 0 after \"3 : Kilepes\" or closing the\n"
        "window, 1 without a display, 106 on a guess that is no number, 255 after\n"
        "Ctrl-Break, 2 on a bad command line.\n"
        "With --play, the session's own status (99 if it has no end, 0 if the window is\n"
        "closed or Esc pressed during it), once a key closes its last picture. While it\n"
        "plays: Space pauses and resumes, Right skips to the next key or the delay's end,\n"
        "+ and - set the speed (x1 to x8), Esc stops watching.\n";
    // In a box the paragraph is one line, which the box wraps to its own width; the settings
    // path stands on a line of its own, since the box would break it at a backslash.
    if (box)
        for (size_t at = rest.find('\n'); at + 1 < rest.size(); at = rest.find('\n', at))
            rest[at] = ' ';
    const std::string notes = std::string("Settings not given here come from") +
                              (box ? "\n" : " ") + settings + "\n" + rest;
    return text + "\n" + notes;
}

namespace {

// Returns the status as well as printing, so that a caller can refuse and leave in one return
// statement.
int refuse(std::FILE* err, const std::string& problem) {
    print_refusal(err, program, problem);
    return command_line_status;
}

}  // namespace

// The match is exact and case-sensitive: "Fit" or an empty text gives nothing.
std::optional<scale_mode> parse_scale_mode(std::string_view text) {
    if (text == "fit") return scale_mode::fit;
    if (text == "integer") return scale_mode::integer;
    return std::nullopt;
}

// Gives back the words parse_scale_mode accepts, so a name written out can be read in again. A
// mode added to scale_mode would come out as "integer" until it gets its own case here.
const char* scale_mode_name(scale_mode mode) {
    return mode == scale_mode::fit ? "fit" : "integer";
}

// At most three digits pass, so the number cannot overflow an int and from_chars needs no error
// check. "007" is 7, while "+5", "-1" and "0100" are refused before the conversion and "101" after
// it.
std::optional<int> parse_volume(std::string_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value > 100) return std::nullopt;
    return value;
}

// Fields are set as their options are met, so after a refusal the options hold whatever came
// before the bad one; use them only when the result is -1.
int parse_options(int argc, char** argv, game_options& options, std::FILE* out, std::FILE* err,
                  help_layout layout) {
    getopt_arrays arrays(option_table);

    opterr = 0;  // the messages below name the option in one line
    optind = 0;  // a full re-initialisation: the parse may run more than once in a process
    for (;;) {
        // Each row's flag is null, so getopt_long returns the row's value itself, and the switch
        // handles short and long forms alike. Options take effect in order: "-h --bogus" shows the
        // help, "--bogus -h" is refused.
        const int c = getopt_long(argc, argv, arrays.shorts.c_str(), arrays.longs.data(), nullptr);
        if (c == -1) break;
        switch (c) {
            case 'h':
                std::fputs(help_text(this_system, layout).c_str(), out);
                return 0;
            case opt_version:
                std::fprintf(out, "%s %s\n", program, BOLTRAMIXEN_VERSION);
                return 0;
            case 'f':
                // -f and -w write the same field, so the last one given wins. With neither it
                // stays unset, and the remembered setting decides.
                options.fullscreen = true;
                break;
            case 'w':
                options.fullscreen = false;
                break;
            case opt_scale:
                options.scale = parse_scale_mode(optarg);
                // An unset result here means a bad word, not a missing option, so it has to be
                // refused at once; left alone, it would pass for "as remembered".
                if (!options.scale)
                    return refuse(err, "invalid argument '" + quoted_input(optarg) +
                                           "' for '--scale' (use fit or integer)");
                break;
            case opt_volume:
                options.volume = parse_volume(optarg);
                if (!options.volume)
                    return refuse(err, "invalid argument '" + quoted_input(optarg) +
                                           "' for '--volume' (use a whole number from 0 to 100)");
                break;
            case opt_mute:
                options.mute = true;
                break;
            case opt_captions:
                options.captions = true;
                break;
            case opt_config:
                // An empty path means "not given" in game_options, so "--config=" would be ignored
                // without a word if it were let through. --record and --play below refuse an empty
                // name for the same reason.
                if (!*optarg) return refuse(err, "option '--config' needs a file name");
                options.config_path = optarg;
                break;
            case opt_hold_message:
                options.hold_message = true;
                break;
            case opt_record:
                if (!*optarg) return refuse(err, "option '--record' needs a file name");
                options.record_path = optarg;
                break;
            case opt_play:
                if (!*optarg) return refuse(err, "option '--play' needs a file name");
                options.play_path = optarg;
                break;
            case ':': {
                // For ':' optopt holds the value of the option that lacks its argument: "--vol" at
                // the end of the line leaves opt_volume, and the message gives the full name,
                // '--volume'.
                const option_spec* missing = find_spec(optopt);
                return refuse(err, std::string("option '--") + (missing ? missing->name : "?") +
                                       "' requires an argument");
            }
            default: {  // '?'
                // A value from the table under '?' means the option is known but was given an
                // argument it does not take: "--mute=1" leaves opt_mute in optopt. This must come
                // before the next test, which would turn that number into a character.
                if (const option_spec* known = find_spec(optopt); known && optopt != 0)
                    return refuse(err, std::string("option '--") + known->name +
                                           "' doesn't allow an argument");
                // What is left with a nonzero optopt is a short letter not in the table, such as
                // the x in "-fx", where f has already been taken.
                if (optopt != 0)
                    return refuse(err, "invalid option -- '" +
                                           quoted_input(std::string(1, char(optopt))) + "'");
                // A long option that is none of ours, or the start of more than one.
                std::string given = optind > 0 && optind <= argc ? argv[optind - 1] : "";
                // Only the part before '=' is compared with the table, so "--v=3" is looked up as
                // "--v".
                std::string_view name = std::string_view(given).substr(0, given.find('='));
                int matches = 0;
                // getopt_long reports unknown and ambiguous names alike, with optopt 0, so the
                // prefixes are counted again here. "--vo" fits only volume and never gets this
                // far; "--v" fits version and volume and is ambiguous; "--x" fits none and is
                // unrecognized.
                for (const option_spec& spec : option_table)
                    if (name.size() > 2 && std::string_view(spec.name).starts_with(name.substr(2)))
                        ++matches;
                if (matches > 1)
                    return refuse(err, "option '" + quoted_input(name) + "' is ambiguous");
                return refuse(err, "unrecognized option '" + quoted_input(given) + "'");
            }
        }
    }
    // The game takes no free arguments, so anything getopt_long leaves over is an error, wherever
    // it stood on the line.
    if (optind < argc)
        return refuse(err, "unexpected argument '" + quoted_input(argv[optind]) + "'");
    // Checked after the loop so that the order of the two options does not matter. Without it,
    // main would set both a recorder and a player for the same run.
    if (!options.play_path.empty() && !options.record_path.empty())
        return refuse(err,
                      "--play and --record do not go together: a session played back is "
                      "not recorded again");
    return -1;
}

}  // namespace platform
