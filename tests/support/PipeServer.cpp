/*
 * Measures how far a pipe client lets the server act as itself. The constructor starts an
 * overlapped connect, LevelOfClient waits for its event, impersonates the client and reads the
 * level from the thread's token, and the destructor ends a connect that is still pending.
 * ExpectIdentificationAtMost first tries this on a client of its own, to learn whether the system
 * honours the level a client asks for.
 */
#include "PipeServer.h"

#include "base/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>

PipeServer::PipeServer(const std::string& name)
    : pipe_(CreateNamedPipeW(WideFromUtf8("\\\\.\\pipe\\" + name).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr)),
      connected_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    connection_.hEvent = connected_.get();
    if (pipe_ && !ConnectNamedPipe(pipe_.get(), &connection_)) {
        const DWORD error = GetLastError();
        // The client came between the pipe's creation and this call: no connect is pending then,
        // so the event has to be set here.
        if (error == ERROR_PIPE_CONNECTED)
            SetEvent(connected_.get());
        else if (error != ERROR_IO_PENDING)
            pipe_.reset();
    }
}

PipeServer::~PipeServer() {
    if (!pipe_) return;
    // The wait for a client ends before its OVERLAPPED does.
    DWORD transferred = 0;
    if (CancelIoEx(pipe_.get(), &connection_)) GetOverlappedResult(pipe_.get(), &connection_, &transferred, TRUE);
}

int PipeServer::LevelOfClient(DWORD timeoutMs) {
    if (!pipe_ || WaitForSingleObject(connected_.get(), timeoutMs) != WAIT_OBJECT_0) return -1;
    int level = -1;
    if (ImpersonateNamedPipeClient(pipe_.get())) {
        HANDLE token = nullptr;
        // TRUE opens the token with the process's own rights: the thread acts as the client by
        // now, and at identification level that would not be enough.
        if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
            const KernelHandle owned(token);
            SECURITY_IMPERSONATION_LEVEL got{};
            DWORD size = 0;
            if (GetTokenInformation(token, TokenImpersonationLevel, &got, sizeof got, &size))
                level = static_cast<int>(got);
        }
        RevertToSelf();
    }
    DisconnectNamedPipe(pipe_.get());
    return level;
}

namespace {

// The level that a client asking to be identified only gives a server here.
int LevelThatAClientAskingForIdentificationGives() {
    const std::string name = "ostrel-identification-" + std::to_string(GetCurrentProcessId());
    PipeServer server(name);
    const KernelHandle client(CreateFileW(WideFromUtf8("\\\\.\\pipe\\" + name).c_str(), GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    return client ? server.LevelOfClient(5000) : -1;
}

}  // namespace

void ExpectIdentificationAtMost(int level) {
    const int honoured = LevelThatAClientAskingForIdentificationGives();
    // A measured 2 or 3 turns the check off; 1, 0 or -1 leaves it on.
    if (honoured > SecurityIdentification)
        std::printf("this system lets a server act as any client (level %d): the level is not checked\n", honoured);
    else
        EXPECT_LE(level, SecurityIdentification);
}
