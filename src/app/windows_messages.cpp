// SPDX-License-Identifier: MIT
// Windows: the game's messages to its starter's console, or to a message box at the end.
#include "windows_messages.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The messages when there is no console: what standard output and error write goes into one
// pipe, which a thread of its own empties into memory, so that nothing is left on the disk when
// the program is ended by force. The thread looks into the pipe rather than reading to its end:
// under Wine on busy cores the pipe was seen not to end once the program had closed its writing
// ends (a copy of the handle outlived them), and the exit then waited for ever.
HANDLE pipe_reader = nullptr;
HANDLE reader_thread = nullptr;
HANDLE writing_done = nullptr;  // set at the exit, once nothing more is written
std::string kept_text;
// The box's icon, by how the program ended.
UINT box_icon = MB_ICONWARNING;

bool usable(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Points stdout or stderr (descriptor 1 or 2) at an open descriptor. A standard stream that
// began without a handle has no descriptor, which the C library marks with a negative number
// (and freopen then refuses it): it is given its own descriptor back.
void send_to(std::FILE* stream, int descriptor, int file) {
    _dup2(file, descriptor);
    if (_fileno(stream) < 0) stream->_file = descriptor;
}

// The same, to a file or the console by its name.
void send(std::FILE* stream, int descriptor, const wchar_t* path, int flags) {
    int file = _wopen(path, _O_WRONLY | _O_BINARY | flags, _S_IREAD | _S_IWRITE);
    if (file < 0) return;
    send_to(stream, descriptor, file);
    _close(file);
}

// Takes what is in the pipe, every 50 ms, until the exit says that all is written; then once more.
DWORD WINAPI read_messages(void*) {
    char buffer[4096];
    for (bool last = false; !last;) {
        last = WaitForSingleObject(writing_done, 50) == WAIT_OBJECT_0;
        DWORD waiting = 0, got = 0;
        while (PeekNamedPipe(pipe_reader, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0 &&
               ReadFile(pipe_reader, buffer, sizeof buffer, &got, nullptr) && got > 0)
            kept_text.append(buffer, got);
    }
    return 0;
}

void show_kept_messages() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::fclose(stdout);
    std::fclose(stderr);
    SetEvent(writing_done);
    WaitForSingleObject(reader_thread, INFINITE);
    std::string text = kept_text;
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
    HANDLE writer = nullptr;
    writing_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!writing_done || !CreatePipe(&pipe_reader, &writer, nullptr, 0)) return false;
    reader_thread = CreateThread(nullptr, 0, &read_messages, nullptr, 0, nullptr);
    int file = reader_thread
                   ? _open_osfhandle(reinterpret_cast<intptr_t>(writer), _O_WRONLY | _O_BINARY)
                   : -1;
    if (file < 0) {
        CloseHandle(writer);  // the thread, if it runs, ends with it
        return false;
    }
    // Both into the one pipe, unbuffered: what each writes lands after the other's, in order.
    if (!output) send_to(stdout, 1, file);
    if (!error) send_to(stderr, 2, file);
    _close(file);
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
