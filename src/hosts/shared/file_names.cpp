// SPDX-License-Identifier: MIT
// UTF-8 file names, arguments and environment: Windows' wide-character calls, or the plain
// C library elsewhere.
#include "file_names.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#ifndef _WIN32
#include <unistd.h>
#endif

#ifdef _WIN32
#include <windows.h>  // first: shellapi.h builds on it
#endif
#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <shellapi.h>
#endif

namespace platform {
namespace {
// Declared ahead because both versions of make_folders call these two, while their single
// definitions stand after the #endif and use whichever is_folder was compiled.
bool make_folder(const std::string& name, int& failure);
bool made(const std::string& name, int failure);
}  // namespace

#ifdef _WIN32
namespace {

std::wstring wide(const std::string& text) {
    // The first call has no buffer and only measures. The length is passed explicitly, so no
    // terminating zero is counted: the two bytes of "é" give size 1. Empty text gives 0 and so an
    // empty result.
    int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        size);
    return result;
}

std::string utf8(const wchar_t* text) {
    // A length of -1 reads up to the terminating zero and counts it, so "A" gives size 2. A
    // successful call thus returns at least 1, and the pop_back below has a character to remove.
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.pop_back();  // the terminating zero
    return result;
}

}  // namespace

std::FILE* open_file(const std::string& name, const char* mode) {
    return _wfopen(wide(name).c_str(), wide(mode).c_str());
}

bool remove_file(const std::string& name) {
    return _wremove(wide(name).c_str()) == 0;
}

std::FILE* open_regular_file(const std::string& name, std::string& refusal) {
    refusal.clear();
    struct _stat64 st {};
    // Only a name that exists and is not a regular file is refused. When the stat fails, control
    // goes on to _wfopen, whose errno then tells the caller why.
    if (_wstat64(wide(name).c_str(), &st) == 0 && !(st.st_mode & _S_IFREG)) {
        refusal = (st.st_mode & _S_IFDIR) ? "a folder" : "a device";
        // Zero marks a refusal: the reason is in the string and not in errno.
        errno = 0;
        return nullptr;
    }
    return _wfopen(wide(name).c_str(), L"rb");
}

std::FILE* create_new_file(const std::string& name) {
    // msvcrt's fopen has no "x": CREATE_NEW is the one step that fails on a file already there.
    HANDLE handle = CreateFileW(wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // CreateFileW reports through GetLastError, while callers read errno, so the code is
        // translated here. Whatever has no errno of its own in this list becomes EACCES.
        errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST
                : error == ERROR_PATH_NOT_FOUND                             ? ENOENT
                : error == ERROR_DISK_FULL                                  ? ENOSPC
                                                                            : EACCES;
        return nullptr;
    }
    // On success the descriptor owns the handle, and after _fdopen the stream owns the descriptor.
    // Each failure path therefore closes just the outermost owner: CloseHandle here, _close below.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) _close(fd);
    return file;
}

bool is_folder(const std::string& name) {
    struct _stat64 st {};
    return !name.empty() && _wstat64(wide(name).c_str(), &st) == 0 && (st.st_mode & _S_IFDIR);
}

bool file_exists(const std::string& name) {
    struct _stat64 st {};
    return _wstat64(wide(name).c_str(), &st) == 0;
}

bool replace_file(const std::string& from, const std::string& to) {
    // Without the replace flag an existing target would make the move fail. Write-through holds
    // the call back until the move has reached the disk.
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = EACCES;
    return false;
}

bool sync_file(std::FILE* file) {
    return _commit(_fileno(file)) == 0;
}

bool make_folders(const std::string& name) {
    int failure = 0;
    // Each pass takes a longer prefix: "a/b/c" gives "a", "a/b", then the whole name when the
    // search returns npos. Searching from at + 1 steps over a leading separator. Results of single
    // steps are ignored, as made judges the end state.
    for (size_t at = 0; at != std::string::npos;) {
        at = name.find_first_of("/\\", at + 1);
        make_folder(name.substr(0, at), failure);
    }
    return made(name, failure);
}

std::optional<std::string> environment(const char* name) {
    const wchar_t* value = _wgetenv(wide(name).c_str());
    if (!value) return std::nullopt;
    return utf8(value);
}

void binary_standard_streams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

utf8_arguments::utf8_arguments(int argc, char** argv) {
    int count = 0;
    // The wide command line is split anew, and the argv passed in serves only when that fails.
    wchar_t** wide_argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide_argv) {
        for (int i = 0; i < count; ++i) arguments_.push_back(utf8(wide_argv[i]));
        LocalFree(wide_argv);
    } else {
        arguments_.assign(argv, argv + argc);
    }
    // Pointers are taken once arguments_ is complete: a push_back could move the strings and leave
    // earlier pointers dangling.
    for (auto& argument : arguments_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
}

#else

std::FILE* open_file(const std::string& name, const char* mode) {
    return std::fopen(name.c_str(), mode);
}

bool remove_file(const std::string& name) {
    return std::remove(name.c_str()) == 0;
}

std::FILE* open_regular_file(const std::string& name, std::string& refusal) {
    refusal.clear();
    // Opened without waiting (a FIFO with no writer would hold the open), then looked at: the
    // file checked is the file read.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refusal = S_ISFIFO(st.st_mode)   ? "a FIFO"
                  : S_ISDIR(st.st_mode)  ? "a folder"
                  : S_ISSOCK(st.st_mode) ? "a socket"
                                         : "a device";
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = 0;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and fclose closes it; only a failed fdopen leaves
    // it to be closed here.
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
}

std::FILE* create_new_file(const std::string& name) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) ::close(fd);
    return file;
}

bool is_folder(const std::string& name) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as one.
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool file_exists(const std::string& name) {
    struct stat st {};
    // lstat looks at the link itself, so a symbolic link whose target is gone still counts as
    // existing.
    return ::lstat(name.c_str(), &st) == 0;
}

bool replace_file(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool sync_file(std::FILE* file) {
    return ::fsync(fileno(file)) == 0;
}

bool make_folders(const std::string& name) {
    int failure = 0;
    for (size_t at = 0; at != std::string::npos;) {
        // Only '/' separates here; a backslash is an ordinary character in a POSIX name.
        at = name.find('/', at + 1);
        make_folder(name.substr(0, at), failure);
    }
    return made(name, failure);
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    // A variable set to nothing gives an empty string, distinct from the nullopt of an unset one.
    return std::string(value);
}

void binary_standard_streams() {}

utf8_arguments::utf8_arguments(int argc, char** argv) : arguments_(argv, argv + argc) {
    for (auto& argument : arguments_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
}

#endif

namespace {

// One step of make_folders: the folder there already, or made now. Otherwise the reason goes
// to failure unless an earlier step's is there: the first is the one to report, as the steps
// after it fail for want of it (a step may also fail harmlessly, such as a drive's name).
bool make_folder(const std::string& name, int& failure) {
    if (name.empty() || is_folder(name)) return true;
#ifdef _WIN32
    if (_wmkdir(wide(name).c_str()) == 0) return true;
#else
    if (::mkdir(name.c_str(), 0755) == 0) return true;
#endif
    // Copied at once, because the is_folder call below may overwrite errno.
    int error = errno;
    if (error == EEXIST) {
        if (is_folder(name)) return true;  // made meanwhile
        error = ENOTDIR;                   // a file of that name
    }
    if (failure == 0) failure = error;
    return false;
}

// Whether make_folders ended with the folder there; if not, errno is the first failure.
bool made(const std::string& name, int failure) {
    if (is_folder(name)) return true;
    // No failure is recorded for an empty name, since make_folder passes it over, so ENOENT stands
    // in.
    errno = failure != 0 ? failure : ENOENT;
    return false;
}

}  // namespace
}  // namespace platform
