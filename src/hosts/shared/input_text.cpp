// SPDX-License-Identifier: MIT
// Quoting input in messages, the byte-order mark, reading with a limit.
#include "input_text.hpp"

#include <cerrno>
#include <cstdint>

namespace platform {
namespace {

// The length of the UTF-8 character at text[at], or 0 when the bytes there are none (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate, beyond U+10FFFF).
size_t utf8_length(std::string_view text, size_t at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80) return 1;
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<uint8_t>(text[at + k]) & 0xC0) != 0x80) return 0;
    const auto second = static_cast<uint8_t>(text[at + 1]);
    if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
    if (lead == 0xED && second > 0x9F) return 0;  // a surrogate
    if (lead == 0xF0 && second < 0x90) return 0;  // overlong
    if (lead == 0xF4 && second > 0x8F) return 0;  // beyond U+10FFFF
    return length;
}

void escape(std::string& out, uint8_t byte) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 15];
}

}  // namespace

std::string quoted_input(std::string_view text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<uint8_t>(text[at]);
        const size_t length = utf8_length(text, at);
        if (at + (length == 0 ? 1 : length) > quote_limit) break;
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            escape(out, byte);
            ++at;
        } else if (length == 2 && byte == 0xC2 && static_cast<uint8_t>(text[at + 1]) < 0xA0) {
            // U+0080 to U+009F: the C1 controls, which a terminal may obey as ESC sequences.
            escape(out, byte);
            escape(out, static_cast<uint8_t>(text[at + 1]));
            at += 2;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    if (at < text.size()) out += "...";
    return out;
}

bool skip_byte_order_mark(std::string_view& text) {
    if (!text.starts_with(byte_order_mark)) return false;
    text.remove_prefix(byte_order_mark.size());
    return true;
}

std::string size_in_words(size_t bytes) {
    if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes % (size_t{1} << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

int read_limited(std::FILE* file, size_t limit, std::string& text) {
    char chunk[65536];
    size_t taken = 0;
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        if (n > limit - taken) return EFBIG;
        text.append(chunk, n);
        taken += n;
    }
    if (std::ferror(file)) return errno != 0 ? errno : EIO;
    return 0;
}

}  // namespace platform
