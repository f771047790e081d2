#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// A file held open for a while by another program, as a scanner, an indexer or a backup tool
// holds one that was just written or renamed: without sharing its deletion, with the sharing
// given (FILE_SHARE_READ, or with FILE_SHARE_WRITE too). A thread of the test watches for the
// moment that `when` tells (empty: the moment the file exists), opens the file at once and holds
// it for holdMs.
class BriefLock {
public:
    // tooLate, asked right after the file was opened, tells whether the lock came after the step
    // it was meant for; empty: never.
    BriefLock(std::string path, DWORD share, DWORD holdMs, std::function<bool()> when,
              std::function<bool()> tooLate = {});
    ~BriefLock();
    BriefLock(const BriefLock&) = delete;
    BriefLock& operator=(const BriefLock&) = delete;

    // Ends the watch and waits for the lock to be let go; whether it was held, and in time.
    bool Held();

private:
    void Watch(const std::string& path, DWORD share, DWORD holdMs, const std::function<bool()>& when,
               const std::function<bool()>& tooLate);

    std::atomic<bool> stop_{false};
    std::atomic<bool> held_{false};
    std::thread thread_;
};
