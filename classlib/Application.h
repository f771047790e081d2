#pragma once

#include "Form.h"

#include <exception>
#include <memory>
#include <string>

// The one application object: owns the main form, runs the message loop, shows what escapes.
class TApplication {
public:
    // Installs the exception box as the reporter of what escapes an event handler.
    void Initialize();
    void SetTitle(const std::string& title);  // UTF-8: the main window's text, on its taskbar button

    // Builds the main form, then raises its create event: its handler sees it whole.
    template <typename Form>
    void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>();
        reference = form.get();
        mainForm_ = std::move(form);
        mainForm_->SetEndsApplicationOnClose(true);
        mainForm_->HandleNeeded();
        SetTitle(title_);
        mainForm_->DoCreate();
    }

    // Shows the main form (minimised when the process was started so) and runs the message loop
    // until Terminate or the quit message.
    void Run();
    void Terminate() { terminated_ = true; }
    // Lets every pending message run, then returns.
    void ProcessMessages();

    // The exception box: the error's message under the title, owned by the main form.
    void ShowException(const std::exception_ptr& error);
    void ShowException(const std::exception& error);

    // The end of the process destroys the windows; nothing of them should outlive the loop.
    void Finish() { mainForm_.reset(); }

private:
    bool HandleMessage();
    void ShowMessageBox(const std::string& text);

    std::string title_;
    std::unique_ptr<TForm> mainForm_;
    bool terminated_ = false;
};

extern TApplication* const Application;

// The show state the process was started with: STARTUPINFO's when it gives one, else normal.
int StartupShowState();
