#include "BackgroundWork.h"

#include "Application.h"
#include "Exception.h"
#include "base/Handles.h"

#include <windows.h>

#include <exception>

namespace {

struct Work {
    const std::function<void()>& work;
    std::exception_ptr error;
};

DWORD WINAPI RunWork(void* parameter) {
    auto& work = *static_cast<Work*>(parameter);
    try {
        work.work();
    } catch (...) {
        work.error = std::current_exception();
    }
    return 0;
}

}  // namespace

void RunInBackground(const std::function<void()>& work, const std::function<void()>& onWake) {
    Work running{.work = work, .error = nullptr};
    const KernelHandle thread(CreateThread(nullptr, 0, &RunWork, &running, 0, nullptr));
    if (!thread) throw LastSystemError("Cannot start a thread");
    // The work refers to what lives here: nothing goes before it has ended, whatever is thrown.
    const struct Ended {
        HANDLE thread;
        ~Ended() { WaitForSingleObject(thread, INFINITE); }
    } ended{thread.get()};
    const HANDLE handles[] = {thread.get()};
    DWORD lastWake = GetTickCount();
    for (;;) {
        const DWORD sinceWake = GetTickCount() - lastWake;
        const DWORD timeout = sinceWake < WakeMs ? WakeMs - sinceWake : 0;
        // A message that came while the last ones ran counts too, not only one that comes now.
        const DWORD woken = MsgWaitForMultipleObjectsEx(1, handles, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) break;
        if (GetTickCount() - lastWake >= WakeMs) {
            lastWake = GetTickCount();
            onWake();
        }
        Application->ProcessMessages();
    }
    WaitForSingleObject(thread.get(), INFINITE);
    onWake();
    Application->ProcessMessages();
    if (running.error) std::rethrow_exception(running.error);
}
