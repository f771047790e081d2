#pragma once

#include "base/Handles.h"

#include <windows.h>

#include <string>

// A named pipe of the test's own, \\.\pipe\<name>, that waits for one client and tells how far
// that client lets it act as itself: the impersonation level of the client's token, as the
// server gets it.
class PipeServer {
public:
    explicit PipeServer(const std::string& name);
    ~PipeServer();
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

    bool Listening() const { return static_cast<bool>(pipe_); }
    // Waits up to timeoutMs for a client; its level (SecurityAnonymous 0 ... SecurityDelegation
    // 3), or -1 without a client. The client is then cut off.
    int LevelOfClient(DWORD timeoutMs);

private:
    KernelHandle pipe_;
    KernelHandle connected_;  // the connection's event
    OVERLAPPED connection_{};
};

// Fails the test unless level (a client's, as LevelOfClient gives it) lets the server identify
// the client and no more, where the system keeps to what a client asks for; Windows does. Wine
// gives a server SecurityImpersonation whatever the client asks for: there it only says so.
void ExpectIdentificationAtMost(int level);
