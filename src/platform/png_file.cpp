// SPDX-License-Identifier: MIT
#include "png_file.hpp"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace platform {

// Writes the picture as an 8-bit RGB PNG, row by row, turning each pixel's colour index into the
// shown palette's colour. The unique_ptr closes the file on return. False means that the file
// could not be opened or that libpng failed, in which case a partial file may remain at path.
bool write_png(const std::string& path, const surface& picture) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         &std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where setjmp then returns non-zero; the calls
    // below therefore have no checks of their own.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const auto palette = picture.shown_palette();
    std::vector<png_byte> row(screen_width * 3);
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            const rgb c = palette[picture.pixel(x, y)];
            row[x * 3] = c.r;
            row[x * 3 + 1] = c.g;
            row[x * 3 + 2] = c.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace platform
