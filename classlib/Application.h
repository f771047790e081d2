#pragma once

#include "Form.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

// The one application object: owns the main form, runs the message loop, shows what escapes.
class TApplication {
public:
    void Initialize();
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);  // the main window's text, on its taskbar button

    // Builds the main form, then raises its create event: its handler sees it whole.
    template <typename Form>
    void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>();
        reference = form.get();
        mainForm_ = std::move(form);
        SetWindowTextA(mainForm_->HandleNeeded(), title_.c_str());
        mainForm_->DoCreate();
    }
    TForm* MainForm() const { return mainForm_.get(); }

    // Shows the main form (minimised when the process was started so) and runs the message loop
    // until Terminate.
    void Run();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Lets every pending message run, then returns.
    void ProcessMessages();

    void ShowException(const std::exception_ptr& error);
    void ShowException(const std::exception& error);
    // Runs an event handler; what escapes it is shown in the exception box and goes no further.
    void RaiseEvent(const std::function<void()>& handler);

    // The end of the process destroys the windows; nothing of them should outlive the loop.
    void Finish() { mainForm_.reset(); }

private:
    bool HandleMessage();

    std::string title_;
    std::unique_ptr<TForm> mainForm_;
    bool terminated_ = false;
};

extern TApplication* const Application;

// The show state the process was started with: STARTUPINFO's when it gives one, else normal.
int StartupShowState();
