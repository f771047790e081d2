/*
 * Shows the main form and pumps its messages until terminated_ is set, and puts errors into a
 * message box. That flag is how every way of stopping reaches Run's loop, even from a
 * ProcessMessages call nested in a handler. Initialize clears it and installs the reporter, so it
 * comes before the form is created and run.
 */
#include "Application.h"

#include "Events.h"
#include "base/Utf.h"

#include <windows.h>

namespace {
TApplication theApplication;
}  // namespace

TApplication* const Application = &theApplication;

int StartupShowState() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    // Without the flag, wShowWindow carries no show state and must not be read as one.
    return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWNORMAL;
}

void TApplication::Initialize() {
    terminated_ = false;
    InstallExceptionReporter([](const std::exception_ptr& error) { Application->ShowException(error); });
}

void TApplication::SetTitle(const std::string& title) {
    title_ = title;
    if (mainForm_) SetWindowTextW(mainForm_->Handle(), WideFromUtf8(title_).c_str());
}

void TApplication::Run() {
    if (!mainForm_) return;
    if (StartupShowState() == SW_SHOWMINNOACTIVE)
        mainForm_->ShowMinimized();
    else
        mainForm_->Show();
    while (!terminated_) {
        if (!HandleMessage()) terminated_ = true;
    }
}

bool TApplication::HandleMessage() {
    MSG message;
    // GetMessageW answers 0 for the quit message and -1 for an error; either ends the loop.
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) return false;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return true;
}

void TApplication::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The quit message is off the queue now, so the flag has to carry it to Run, which
            // would otherwise wait on for a message already taken.
            terminated_ = true;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void TApplication::ShowException(const std::exception_ptr& error) { ShowMessageBox(ExceptionMessage(error)); }

void TApplication::ShowException(const std::exception& error) { ShowMessageBox(error.what()); }

void TApplication::ShowMessageBox(const std::string& text) {
    const HWND owner = mainForm_ ? mainForm_->Handle() : nullptr;
    MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(title_).c_str(), MB_OK | MB_ICONSTOP);
}
