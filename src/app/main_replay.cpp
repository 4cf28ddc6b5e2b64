// SPDX-License-Identifier: MIT
// boltramixen-replay: runs the game headless on a virtual clock with scripted keys (or a
// recorded session), writing the trace of every platform call and the final picture.
#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error_text.hpp"
#include "file_names.hpp"
#include "headless_backend.hpp"
#include "input_text.hpp"
#include "key_script.hpp"
#include "pc_keyboard.hpp"
#include "replay_options.hpp"
#include "runtime.hpp"
#include "session_attach.hpp"
#include "session_file.hpp"
#include "shell/shell.hpp"

namespace {

constexpr const char* program = "boltramixen-replay";
constexpr int refused_status = platform::replay_refused_status;

// Input or output the run cannot have: a file's name and what is wrong with it.
[[noreturn]] void give_up(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
    std::exit(refused_status);
}

std::string input_name(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

// The whole of a file, or of standard input for "-", up to the size no session or key script
// reaches (a device or a file that grows as it is read stops there).
std::string read_input(const std::string& path) {
    std::FILE* file = path == "-" ? stdin : platform::open_file(path, "rb");
    if (!file) give_up("cannot read " + path + ": " + platform::error_text(errno));
    std::string text;
    const int failure = platform::read_limited(file, platform::session_size_limit, text);
    if (failure == EFBIG)
        give_up("cannot read " + input_name(path) + ": it is larger than " +
                platform::size_in_words(platform::session_size_limit) +
                ", which no session or key script reaches");
    if (failure != 0) give_up("cannot read " + input_name(path) + ": " + std::strerror(failure));
    if (file != stdin) std::fclose(file);
    return text;
}

// A KEYS file: its lines make one script; their line ends (LF or CR LF) are no keys.
std::vector<platform::timed_key> read_keys_file(const std::string& path) {
    std::string text = read_input(path);
    platform::key_script_parser parser;
    std::string_view rest = text;
    platform::skip_byte_order_mark(rest);  // as Windows editors begin a file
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
int print_keys(const std::vector<platform::timed_key>& script) {
    const auto* keys = &script;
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
        const std::string reason = platform::error_text(errno);
        // The run does not start: it leaves no file of its own behind.
        if (opened_before && !opened_before->created.empty())
            platform::remove_file(opened_before->created);
        give_up("cannot write " + path + ": " + reason);
    }
    return {path, file, existed ? "" : path};
}

// What a run keeps for its last steps: the session it plays, its outputs and its host.
struct replay_run {
    std::optional<platform::attached_session> session;
    output trace, frame;
    std::optional<platform::headless_backend> host;

    // Whether forced value number index fits the game's call random(n); when not, says why.
    bool random_fits(size_t index, uint16_t value, uint16_t n) const {
        if (session) return session->fits(index, n);
        if (value < n) return true;
        std::fprintf(stderr, "%s: --random value %u does not fit random(%u)\n", program,
                     unsigned{value}, unsigned{n});
        return false;
    }

    // Once the program has ended and every output is complete: what went wrong with them.
    int at_end(int status) {
        if (status == platform::out_of_keys_status)
            std::fprintf(stderr, "%s: out of keys at %" PRIu64 " ms, waiting in %.*s\n", program,
                         host->now_ms(), int(platform::waiting_call().size()),
                         platform::waiting_call().data());
        if (session) session->check_end(status);
        std::vector<std::pair<std::string, std::string>> failed;
        if (trace.file) {
            int error = platform::trace_write_error();
            if (trace.file == stdout && error == 0 &&
                (std::fflush(stdout) != 0 || std::ferror(stdout)))
                error = errno ? errno : EIO;
            if (error != 0) failed.push_back({trace.name, platform::error_text(error)});
        }
        if (frame.file) {
            std::string error = host->frame_error();
            if (frame.file != stdout && std::fclose(frame.file) != 0 && error.empty())
                error = platform::error_text(errno);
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
    }
};

}  // namespace

int main(int argc, char** argv) {
    platform::utf8_arguments arguments(argc, argv);
    platform::binary_standard_streams();
    platform::replay_options given;
    if (int status = platform::parse_replay_options(arguments.argc(), arguments.argv(), given,
                                                    stdout, stderr);
        status >= 0)
        return status == 0 && std::fflush(stdout) != 0 ? refused_status : status;
    if (given.print_keys) return print_keys(*given.print_keys);

    // main never returns: the program ends in std::exit with this frame still in place, so the
    // callbacks below may hold on to run.
    replay_run run;
    platform::run_options options;
    std::vector<platform::timed_key> script;
    if (given.keys) {
        script = std::move(*given.keys);
    } else if (given.keys_path) {
        script = read_keys_file(*given.keys_path);
    } else {
        std::string error;
        const std::string name = input_name(*given.session_path);
        auto read = platform::parse_session(read_input(*given.session_path), error);
        if (!read) give_up(name + ":" + error);
        run.session.emplace(program, name, std::move(*read));
        run.session->attach(options);
        script = std::move(run.session->recorded().keys);
    }
    if (given.forced_random) options.forced_random = *given.forced_random;

    run.trace = open_output(given.trace_path.value_or(""), "wb", nullptr);
    run.frame = open_output(given.frame_path.value_or(""), "wb", &run.trace);
    options.trace = run.trace.file;
    // The session's fit check, else --random's.
    options.forced_random_fits = [&run](size_t index, uint16_t value, uint16_t n) {
        return run.random_fits(index, value, n);
    };
    options.at_end = [&run](int status) { return run.at_end(status); };
    run.host.emplace(std::move(script), run.frame.file);
    platform::start(*run.host, options);
    main_loop();
}
