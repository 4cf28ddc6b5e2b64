// SPDX-License-Identifier: MIT
// The picture as an RGB PNG file, through libpng's simplified write API.
#include "png_file.hpp"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "file_names.hpp"

namespace platform {

bool write_png(std::FILE* file, const surface& picture) {
    const auto palette = picture.shown_palette();
    std::vector<png_byte> pixels(static_cast<size_t>(screen_width) * screen_height * 3);
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            const rgb c = palette[picture.pixel(x, y)];
            png_byte* at = &pixels[(static_cast<size_t>(y) * screen_width + x) * 3];
            at[0] = c.r;
            at[1] = c.g;
            at[2] = c.b;
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = screen_width;
    image.height = screen_height;
    image.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_stdio(&image, file, 0, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return std::fflush(file) == 0 && written && !std::ferror(file);
}

bool write_png(const std::string& path, const surface& picture) {
    // A file is opened here by its UTF-8 name (libpng's own opening takes the ANSI code page on
    // Windows); one that cannot be finished is removed, so that no half-written picture is left.
    // Only a plain file goes: a device such as /dev/full stays.
    if (path == "-") return write_png(stdout, picture);
    std::FILE* file = open_file(path, "wb");
    if (!file) return false;
    return write_png(file, path, picture);
}

bool write_png(std::FILE* file, const std::string& path, const surface& picture) {
    struct stat opened {};
    const bool plain = fstat(fileno(file), &opened) == 0 && S_ISREG(opened.st_mode);
    errno = 0;
    bool written = write_png(file, picture);
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        if (plain) remove_file(path);
        errno = error != 0 ? error : EIO;  // why it failed, not what the removal left
    }
    return written;
}

}  // namespace platform
