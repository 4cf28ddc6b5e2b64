// SPDX-License-Identifier: MIT
// An errno value as words: Windows' through the system error it stands for, else strerror.
#include "error_text.hpp"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#endif

namespace platform {
namespace {

#ifdef _WIN32
// The system error the C runtime turned into errnum, or 0. Where more than one maps to it
// (ENOENT: no file, or no folder on the path), the runtime's own last system error tells.
DWORD windows_error(int errnum) {
    const unsigned long last = _doserrno;
    switch (errnum) {
        case ENOENT:
            return last == ERROR_PATH_NOT_FOUND ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
        case EACCES:
            return last == ERROR_SHARING_VIOLATION || last == ERROR_LOCK_VIOLATION
                       ? static_cast<DWORD>(last)
                       : ERROR_ACCESS_DENIED;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case EMFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EIO:
            return ERROR_IO_DEVICE;
        default:
            return 0;
    }
}

std::string system_words(DWORD code) {
    wchar_t* words = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
    if (length == 0 || !words) return "";
    std::wstring text(words, length);
    LocalFree(words);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.'))
        text.pop_back();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                            size, nullptr, nullptr);
    return out;
}
#endif

}  // namespace

std::string error_text(int errnum) {
#ifdef _WIN32
    if (const DWORD code = windows_error(errnum); code != 0) {
        if (std::string words = system_words(code); !words.empty()) return words;
    }
#endif
    return std::strerror(errnum);
}

}  // namespace platform
