// SPDX-License-Identifier: MIT
// Files two running games share: a lock that both honour while one rewrites a file, and
// whether the process that left a file behind still runs.
#pragma once

#include <string>

namespace platform {

// Held while it lives: only one process at a time holds the lock of a folder (two games saving
// their settings file there take turns). It waits for a process that holds it; one that ends
// lets it go, however it ends. A lock that cannot be had (a folder that cannot be opened)
// leaves the caller unlocked: its write then fails or succeeds on its own.
class folder_lock {
  public:
    explicit folder_lock(const std::string& folder);
    ~folder_lock();
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;

  private:
#ifdef _WIN32
    void* mutex_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Whether a process of that id runs (one of another user's counts as running).
bool process_running(long pid);

}  // namespace platform
