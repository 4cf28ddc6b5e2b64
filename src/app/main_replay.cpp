// SPDX-License-Identifier: MIT
// boltramixen-replay: runs the game headless on a virtual clock with scripted keys (or a
// recorded session), writing the trace of every platform call and the final picture.
#include <getopt.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_names.hpp"
#include "headless_backend.hpp"
#include "key_script.hpp"
#include "option_table.hpp"
#include "pc_keyboard.hpp"
#include "runtime.hpp"
#include "session_file.hpp"
#include "shell/shell.hpp"
#include "version.hpp"

namespace {

constexpr const char* program = "boltramixen-replay";
constexpr int refused_status = 2;  // a bad command line, input or output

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
constexpr platform::option_spec option_table[] = {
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

void print_help(std::FILE* out) {
    std::fprintf(out,
                 "Usage: %s [OPTION]... [--] KEYS\n"
                 "  or:  %s [OPTION]... --keys FILE\n"
                 "  or:  %s [OPTION]... --session FILE\n"
                 "Runs the game with no window and no sound on a virtual clock (delays take no\n"
                 "time), typing the keys KEYS gives.\n"
                 "\n",
                 program, program, program);
    platform::print_option_lines(out, option_table, 20);
    std::fprintf(
        out,
        "\n"
        "KEYS: each character is its own key (UTF-8 text as the code page 437 bytes the game\n"
        "window sends for it); in braces {Enter} {Esc} {Bksp} {Tab} {Ctrl-A}..{Ctrl-Z}\n"
        "{Break} {F1}..{F10} {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del},\n"
        "{xHH} for one byte ({x7B} is '{'), {wait MS} to type what follows MS ms later, {idle}\n"
        "to type it once the game has taken every key before and waits, {Close} to close the\n"
        "window.\n"
        "\n"
        "Exit status: the game's own (0, 1, 106, 255); 99 when it waits for a key that never\n"
        "comes; 2 for a bad command line, key script or session, or output not written.\n");
}

[[noreturn]] void refuse(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program,
                 problem.c_str(), program);
    std::exit(refused_status);
}

// Input or output the run cannot have: a file's name and what is wrong with it.
[[noreturn]] void give_up(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
    std::exit(refused_status);
}

std::vector<uint16_t> parse_random_list(std::string_view list) {
    std::vector<uint16_t> values;
    if (list.empty()) return values;
    size_t pos = 0;
    for (;;) {
        size_t comma = list.find(',', pos);
        std::string_view item =
            list.substr(pos, comma == std::string_view::npos ? list.npos : comma - pos);
        uint16_t value = 0;
        auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (item.empty() || ec != std::errc() || end != item.data() + item.size())
            refuse("--random: '" + std::string(item) + "' is not a number from 0 to 65535");
        values.push_back(value);
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return values;
}

std::string input_name(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

// The whole of a file, or of standard input for "-".
std::string read_input(const std::string& path) {
    std::FILE* file = path == "-" ? stdin : platform::open_file(path, "rb");
    if (!file) give_up("cannot read " + path + ": " + std::strerror(errno));
    std::string text;
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, got);
    if (std::ferror(file)) give_up("cannot read " + input_name(path) + ": " + std::strerror(errno));
    if (file != stdin) std::fclose(file);
    return text;
}

// A KEYS file: its lines make one script; their line ends (LF or CR LF) are no keys.
std::vector<platform::timed_key> read_keys_file(const std::string& path) {
    std::string text = read_input(path);
    platform::key_script_parser parser;
    std::string_view rest = text;
    for (int line = 1; !rest.empty(); ++line) {
        size_t end = rest.find('\n');
        std::string_view piece = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (end != std::string_view::npos && piece.ends_with('\r')) piece.remove_suffix(1);
        std::string error;
        if (!parser.add(piece, error))
            give_up(input_name(path) + ":" + std::to_string(line) + ": " + error);
    }
    return parser.take();
}

// --print-keys: each key of the script as a US keyboard types it, for the test drivers that
// type scripts on a real or emulated keyboard: "USAGE MODIFIERS TEXT", the key's HID usage in
// hex (00 for text with no key of its own), the modifiers held (1 Ctrl, 2 Shift) and the
// character typed as a hex code point, or - for none. Waits and {idle} are left out.
int print_keys(std::string_view script) {
    std::string error;
    const auto keys = platform::parse_key_script(script, error);
    if (!keys) refuse("--print-keys: " + error);
    for (size_t i = 0; i < keys->size(); ++i) {
        const int key = (*keys)[i].key;
        int scan_code = 0;
        if (key == 0 && i + 1 < keys->size()) scan_code = (*keys)[++i].key;
        const auto stroke = platform::stroke_for_key(key, scan_code);
        if (!stroke) {
            give_up("--print-keys: no key press types " +
                    (key == 0 ? "{x00}" + platform::key_text(scan_code) : platform::key_text(key)));
        }
        std::printf("%02x %d ", unsigned{stroke->usage},
                    (stroke->ctrl ? 1 : 0) | (stroke->shift ? 2 : 0));
        if (stroke->text)
            std::printf("%x\n", static_cast<unsigned>(stroke->text));
        else
            std::printf("-\n");
    }
    return std::fflush(stdout) == 0 ? 0 : refused_status;
}

// An output file, opened before the run so that one that cannot be made refuses the run.
struct output {
    std::string name;  // for messages
    std::FILE* file = nullptr;
    std::string created;  // the path of a file this run made, to remove if the run is refused
};

output open_output(const std::string& path, const char* mode, output* opened_before) {
    if (path.empty()) return {};
    if (path == "-") return {"standard output", stdout, ""};
    struct stat before {};
    const bool existed = stat(path.c_str(), &before) == 0;
    std::FILE* file = platform::open_file(path, mode);
    if (!file) {
        const std::string reason = std::strerror(errno);
        // The run does not start: it leaves no file of its own behind.
        if (opened_before && !opened_before->created.empty())
            platform::remove_file(opened_before->created);
        give_up("cannot write " + path + ": " + reason);
    }
    return {path, file, existed ? "" : path};
}

}  // namespace

int main(int argc, char** argv) {
    platform::utf8_arguments arguments(argc, argv);
    argc = arguments.argc();
    argv = arguments.argv();
    platform::binary_standard_streams();
    const platform::getopt_arrays arrays(option_table);

    std::optional<std::string> keys_path, session_path, random_list, trace_path, frame_path;
    opterr = 0;
    for (;;) {
        int index = -1;
        const int c = getopt_long(argc, argv, arrays.shorts.c_str(), arrays.longs.data(), &index);
        if (c == -1) break;
        auto once = [&](std::optional<std::string>& slot, const char* name) {
            if (slot) refuse(std::string("option '--") + name + "' given twice");
            slot = optarg;
        };
        switch (c) {
            case 'h':
                print_help(stdout);
                return std::fflush(stdout) == 0 ? 0 : refused_status;
            case opt_version:
                std::printf("%s %s\n", program, BOLTRAMIXEN_VERSION);
                return std::fflush(stdout) == 0 ? 0 : refused_status;
            case opt_keys:
                once(keys_path, "keys");
                break;
            case opt_session:
                once(session_path, "session");
                break;
            case opt_random:
                once(random_list, "random");
                break;
            case opt_trace:
                once(trace_path, "trace");
                break;
            case opt_frame:
                once(frame_path, "frame");
                break;
            case opt_print_keys:
                return print_keys(optarg);
            case ':':
                refuse(std::string("option '") + argv[optind - 1] + "' needs a value");
            default:
                if (optopt >= 256 || optopt == 0)
                    refuse(std::string("unknown option '") + argv[optind - 1] + "'");
                refuse(std::string("unknown option '-") + char(optopt) + "'");
        }
    }
    const int free_arguments = argc - optind;
    if (free_arguments > 1) refuse("more than one KEYS argument");
    const bool keys_argument = free_arguments == 1;
    const int sources = keys_argument + bool(keys_path) + bool(session_path);
    if (sources == 0) refuse("no KEYS given (a KEYS argument, --keys FILE or --session FILE)");
    if (sources > 1) refuse("give one of a KEYS argument, --keys FILE and --session FILE");
    if (session_path && random_list)
        refuse("--random and --session do not go together: the session holds its random values");
    if (trace_path && frame_path && *trace_path == "-" && *frame_path == "-")
        refuse("--trace - and --frame - cannot both go to standard output");

    platform::run_options options;
    std::vector<platform::timed_key> script;
    static std::optional<platform::session> session;
    if (keys_argument) {
        std::string error;
        auto parsed = platform::parse_key_script(argv[optind], error);
        if (!parsed) refuse("KEYS: " + error);
        script = std::move(*parsed);
    } else if (keys_path) {
        script = read_keys_file(*keys_path);
    } else {
        std::string error;
        session = platform::parse_session(read_input(*session_path), error);
        if (!session) give_up(input_name(*session_path) + ":" + error);
        script = std::move(session->keys);
        for (const auto& r : session->randoms) options.forced_random.push_back(r.value);
    }
    if (random_list) options.forced_random = parse_random_list(*random_list);

    static output trace = open_output(trace_path.value_or(""), "wb", nullptr);
    static output frame = open_output(frame_path.value_or(""), "wb", &trace);
    options.trace = trace.file;

    static std::string session_name = session_path ? input_name(*session_path) : "";
    options.forced_random_fits = [](size_t index, uint16_t value, uint16_t n) {
        if (session) {
            const platform::recorded_random& r = session->randoms[index];
            if (r.n == n) return true;
            std::fprintf(stderr,
                         "%s: %s:%d: random %u %u does not fit the game's call random(%u)\n",
                         program, session_name.c_str(), r.line, unsigned{r.n}, unsigned{r.value},
                         unsigned{n});
            return false;
        }
        if (value < n) return true;
        std::fprintf(stderr, "%s: --random value %u does not fit random(%u)\n", program,
                     unsigned{value}, unsigned{n});
        return false;
    };
    static platform::headless_backend host(std::move(script), frame.file);
    // Once the program has ended and every output is complete: what went wrong with them.
    options.at_end = [](int status) {
        if (status == platform::out_of_keys_status)
            std::fprintf(stderr, "%s: out of keys at %u ms, waiting in %.*s\n", program,
                         unsigned{host.now_ms()}, int(platform::waiting_call().size()),
                         platform::waiting_call().data());
        if (session && session->end && session->end->status != status &&
            status != platform::forced_random_misfit_status)
            std::fprintf(stderr,
                         "%s: %s: the recorded game ended with status %d (%s), this run with %d\n",
                         program, session_name.c_str(), session->end->status,
                         session->end->how.c_str(), status);
        std::vector<std::pair<std::string, std::string>> failed;
        if (trace.file) {
            int error = platform::trace_write_error();
            if (trace.file == stdout && error == 0 &&
                (std::fflush(stdout) != 0 || std::ferror(stdout)))
                error = errno ? errno : EIO;
            if (error != 0) failed.push_back({trace.name, std::strerror(error)});
        }
        if (frame.file) {
            std::string error = host.frame_error();
            if (frame.file != stdout && std::fclose(frame.file) != 0 && error.empty())
                error = std::strerror(errno);
            if (!error.empty()) {
                // No half-written picture is left behind; a device such as /dev/full stays.
                struct stat written {};
                if (frame.file != stdout && stat(frame.name.c_str(), &written) == 0 &&
                    S_ISREG(written.st_mode))
                    platform::remove_file(frame.name);
                failed.push_back({frame.name, error});
            }
        }
        if (failed.empty()) return status;
        for (const auto& [name, reason] : failed)
            std::fprintf(stderr, "%s: cannot write %s: %s (the game ended with status %d)\n",
                         program, name.c_str(), reason.c_str(), status);
        return refused_status;
    };
    platform::start(host, options);
    main_loop();
}
