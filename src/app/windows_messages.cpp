// SPDX-License-Identifier: MIT
// Windows: the game's messages to its starter's console, or to a message box at the end.
#include "windows_messages.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Where the messages are kept when there is no console; empty when there is one.
wchar_t kept_messages[MAX_PATH];
// The box's icon, by how the program ended.
UINT box_icon = MB_ICONWARNING;

bool usable(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Points stdout or stderr (descriptor 1 or 2) at a file or the console. A standard stream
// that began without a handle has no descriptor, which the C library marks with a negative
// number (and freopen then refuses it): it is given its own descriptor back.
void send(std::FILE* stream, int descriptor, const wchar_t* path, int flags) {
    int file = _wopen(path, _O_WRONLY | _O_BINARY | flags, _S_IREAD | _S_IWRITE);
    if (file < 0) return;
    _dup2(file, descriptor);
    _close(file);
    if (_fileno(stream) < 0) stream->_file = descriptor;
}

void show_kept_messages() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::string text;
    if (std::FILE* file = _wfopen(kept_messages, L"rb")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
        std::fclose(file);
    }
    std::fclose(stdout);
    std::fclose(stderr);
    _wremove(kept_messages);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty()) return;
    int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    MessageBoxW(nullptr, wide.c_str(), L"BOLTRAMIXEN", MB_OK | box_icon);
}

}  // namespace

bool route_messages_to_console_or_box() {
    const bool output = usable(STD_OUTPUT_HANDLE), error = usable(STD_ERROR_HANDLE);
    if (output && error) return false;  // both redirected, or a console already
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!output) send(stdout, 1, L"CONOUT$", 0);
        if (!error) send(stderr, 2, L"CONOUT$", 0);
        return false;
    }
    wchar_t folder[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"bmx", 0, kept_messages))
        return false;
    // Both in append mode and unbuffered: what each writes lands after the other's, in order.
    if (!output) send(stdout, 1, kept_messages, _O_APPEND);
    if (!error) send(stderr, 2, kept_messages, _O_APPEND);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::atexit(show_kept_messages);
    return true;
}

void messages_end_with(int status, bool asked_for) {
    if (asked_for)
        box_icon = MB_ICONINFORMATION;
    else if (status == 1 || status == 2 || status == 106)
        box_icon = MB_ICONERROR;
    else
        box_icon = MB_ICONWARNING;
}
