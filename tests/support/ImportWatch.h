#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What this program asks of CreateFileW, seen at the call itself: for as long as a watch lives,
// the program's import of the function is a recorder that passes each call on unchanged. For what
// the system does not show (Wine ignores the quality of service a pipe's client asks for).
class CreateFileWatch {
public:
    struct Call {
        std::wstring path;
        DWORD flagsAndAttributes;
    };

    CreateFileWatch();
    ~CreateFileWatch();
    CreateFileWatch(const CreateFileWatch&) = delete;
    CreateFileWatch& operator=(const CreateFileWatch&) = delete;

    bool Installed() const { return slot_ != nullptr; }
    // The calls made since the watch began, in order.
    static std::vector<Call> Calls();

private:
    void* volatile* slot_ = nullptr;
    void* original_ = nullptr;
};
