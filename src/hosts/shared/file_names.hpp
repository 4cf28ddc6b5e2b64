// SPDX-License-Identifier: MIT
// File names, arguments and environment as UTF-8 on every system. On Windows they go through
// the wide-character APIs, so that any letter works (the ANSI code page holds few); elsewhere
// they are the bytes the system gives.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// std::fopen for a UTF-8 name.
std::FILE* open_file(const std::string& name, const char* mode);

// Opens a file to read ("rb") only when it is a regular file: a FIFO, which would wait for a
// writer, a device, which may never end, or a folder is not opened, and what it is ("a FIFO",
// "a device", "a folder") goes to refusal. Otherwise errno says why it did not open.
std::FILE* open_regular_file(const std::string& name, std::string& refusal);

// Creates a new file to write ("wb"); nothing when one of that name is there already (errno
// EEXIST), however it got there: the check and the creation are one step (O_EXCL, CREATE_NEW).
std::FILE* create_new_file(const std::string& name);

// std::remove for a UTF-8 name.
bool remove_file(const std::string& name);

// Whether a folder, or anything, is at name.
bool is_folder(const std::string& name);
bool file_exists(const std::string& name);
// Makes the folder and the folders above it that are missing. False when one could not be
// made, errno saying why (a name above it that is a file is ENOTDIR).
bool make_folders(const std::string& name);
// Renames from over to, replacing it in one step; errno says why not.
bool replace_file(const std::string& from, const std::string& to);
// Writes a file's buffered data through to the disk.
bool sync_file(std::FILE* file);

// The value of an environment variable, in UTF-8; nothing when it is unset.
std::optional<std::string> environment(const char* name);

// Standard output and error write bytes as given: no CR is put before LF on Windows, so that
// traces and pictures written there equal the files.
void binary_standard_streams();

// The program's arguments in UTF-8: on Windows from the wide command line, elsewhere argv.
class utf8_arguments {
  public:
    utf8_arguments(int argc, char** argv);
    int argc() const { return static_cast<int>(arguments_.size()); }
    char** argv() { return pointers_.data(); }

  private:
    std::vector<std::string> arguments_;
    std::vector<char*> pointers_;  // into arguments_, then a null pointer as argv has
};

}  // namespace platform
