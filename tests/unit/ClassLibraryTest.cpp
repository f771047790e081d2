#include "base/ErrorText.h"
#include "classlib/Application.h"
#include "classlib/CGauge.h"
#include "classlib/GaugeMath.h"
#include "classlib/Events.h"
#include "classlib/Exception.h"
#include "classlib/Form.h"
#include "classlib/Panel.h"
#include "classlib/Timer.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

// The class library's events and its message loop, seen from inside the process.
namespace {

std::vector<std::string> reported;

void Record(const std::exception_ptr& error) { reported.push_back(ExceptionMessage(error)); }

// What the handlers of one test let escape, in place of the application's exception box.
class RecordedExceptions {
public:
    RecordedExceptions() {
        // The list outlives each test, so entries of an earlier one have to go before new ones are
        // recorded.
        reported.clear();
        InstallExceptionReporter(&Record);
    }
    ~RecordedExceptions() { InstallExceptionReporter(nullptr); }
    RecordedExceptions(const RecordedExceptions&) = delete;
    RecordedExceptions& operator=(const RecordedExceptions&) = delete;
};

using Messages = std::vector<std::string>;

TEST(ClassLibrary, AnExceptionInAHandlerIsReportedAndSkipsOnlyTheRestOfIt) {
    const RecordedExceptions exceptions;
    bool before = false;
    bool after = false;
    RaiseEvent([&] {
        before = true;
        throw Exception("Cannot open the folder");
        // This line is not reached; were the handler resumed after the throw, after would show it.
        after = true;
    });
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_EQ(reported, Messages{"Cannot open the folder"});
}

// A failed system call's exception says what failed and why, in the words the log uses.
TEST(ClassLibrary, AFailedSystemCallsExceptionCarriesTheErrorsText) {
    for (const DWORD code : {DWORD{ERROR_FILE_NOT_FOUND}, DWORD{0x2000ABCD}}) {
        // The expected text is made before SetLastError, because looking up a message can itself
        // change the last error that LastSystemError is to read.
        const std::string expected = "Cannot open the folder: " + ErrorTextOf(code);
        SetLastError(code);
        EXPECT_EQ(std::string(LastSystemError("Cannot open the folder").what()), expected);
    }
}

TEST(ClassLibrary, AnExceptionOutsideTheStandardFamilyIsShownWithAnEmptyMessage) {
    const RecordedExceptions exceptions;
    RaiseEvent([] { throw Exception("of the library"); });
    RaiseEvent([] { throw std::runtime_error("of the standard library"); });
    // An int has no what() to take a text from, yet it is still reported, as the third entry.
    RaiseEvent([] { throw 42; });
    EXPECT_EQ(reported, (Messages{"of the library", "of the standard library", ""}));
}

// A tick comes only when nothing else waits; a tick's handler that throws leaves the loop going.
TEST(ClassLibrary, ATimerTicksOnlyWhenNoOtherMessageWaitsAndOutlivesAThrowingHandler) {
    const RecordedExceptions exceptions;
    TTimer timer(TTimerSettings{1, true});
    int ticks = 0;
    timer.OnTimer = [&] {
        ++ticks;
        // The first tick throws and the second stops the timer, so a count of 2 shows both that
        // the loop survived the exception and that the timer went on ticking.
        if (ticks == 1) throw Exception("first tick");
        if (ticks == 2) timer.SetEnabled(false);
    };
    // With an interval of 1 ms the tick is long due after this sleep, before the other message is
    // posted.
    Sleep(20);
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
    MSG message;
    // Taking the message directly, without dispatching it, shows which one the queue hands out
    // first.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER)) << "the due tick came before a waiting message";
    const DWORD start = GetTickCount();
    while (ticks < 2 && GetTickCount() - start < 5000) {
        Application->ProcessMessages();
        Sleep(2);
    }
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(reported, Messages{"first tick"});
}

}  // namespace

namespace {

const TFontSettings TestFont = {.name = "MS Sans Serif", .height = 11, .bold = true, .charset = ANSI_CHARSET};
const TFormSettings TestForm = {.className = "TTestForm",
                                .clientWidth = 136,
                                .clientHeight = 126,
                                .borderless = true,
                                .screenCenter = false,
                                .color = clBtnFace};
const TPanelSettings TestPanel = {.caption = L"", .color = Rgb(242, 236, 225), .font = TestFont, .captionColor = 0};
// The gauge leaves 20 pixels free on every side of the form: 136 - 2 * 20 = 96 wide and 126 - 2 *
// 20 = 86 high.
const TGaugeSettings TestGauge = {.bounds = {.left = 20, .top = 20, .width = 96, .height = 86},
                                  .foreColor = Rgb(170, 198, 217),
                                  .backColor = clWhite,
                                  .showText = true,
                                  .minValue = 0,
                                  .maxValue = 100,
                                  .progress = 0,
                                  .font = TestFont,
                                  .visible = true};

// A tick that comes due while the form raises its create or show event waits for the event's end,
// however the handler lets messages run.
TEST(ClassLibrary, ATickDueDuringTheCreateOrShowEventWaitsForItsEnd) {
    const RecordedExceptions exceptions;
    Messages events;
    TTimer timer(TTimerSettings{50, true});
    timer.OnTimer = [&] {
        events.push_back("tick");
        // Stopping at the first tick keeps the list at one "tick", however long the loop below
        // runs.
        timer.SetEnabled(false);
    };
    TForm form(TestForm);
    const auto stall = [&](const char* name) {
        // Sleeping 100 ms makes the 50 ms timer due inside the handler. The pump on the next line
        // would then deliver the tick ahead of the handler's own entry if the event did not hold
        // it back.
        Sleep(100);
        Application->ProcessMessages();
        events.push_back(name);
    };
    form.OnCreate = [&] { stall("created"); };
    form.OnShow = [&] { stall("shown"); };
    form.HandleNeeded();
    form.DoCreate();
    form.Show();
    const DWORD shown = GetTickCount();
    while (events.size() < 3 && GetTickCount() - shown < 5000) {
        Application->ProcessMessages();
        Sleep(1);
    }
    EXPECT_EQ(events, (Messages{"created", "shown", "tick"}));
}

// Only the form the application runs on ends it; another one closed is hidden.
TEST(ClassLibrary, ClosingTheFormThatEndsTheApplicationPostsTheQuitMessage) {
    for (const bool ends : {true, false}) {
        TForm form(TestForm);
        form.SetEndsApplicationOnClose(ends);
        // The form that is only to be hidden is shown first, so that finding it invisible
        // afterwards proves something.
        if (!ends) form.Show();
        SendMessageA(form.HandleNeeded(), WM_CLOSE, 0, 0);
        MSG message;
        // PM_REMOVE also takes the quit message out of the thread's queue, where it would
        // otherwise end a later test's message loop.
        EXPECT_EQ(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, ends) << ends;
        EXPECT_FALSE(IsWindowVisible(form.Handle())) << ends;
    }
}

// CreateForm gets no settings, just the pointer to fill, so the form needs a constructor without
// arguments.
struct TitledForm : TForm {
    TitledForm() : TForm(TestForm) {}
};

// The taskbar button shows the title's real characters, whatever the ANSI code page holds.
TEST(ClassLibrary, TheApplicationTitleKeepsEveryCharacter) {
    TitledForm* form = nullptr;
    Application->SetTitle("Ostrel Updater");
    Application->CreateForm(form);
    // The title mixes fullwidth, Chinese, Cyrillic and accented Latin letters. It is set while the
    // window exists, so the change has to reach a window already made.
    const std::string title = "D:\\src-\uFF21\\\u62A5\u544A \u041E\u0442\u0447\u0451\u0442 caf\u00E9.fr3";
    Application->SetTitle(title);
    wchar_t shown[128] = L"";
    GetWindowTextW(form->Handle(), shown, 128);
    EXPECT_EQ(std::wstring(shown), L"D:\\src-\uFF21\\\u62A5\u544A \u041E\u0442\u0447\u0451\u0442 caf\u00E9.fr3");
    Application->Finish();
}

// FALSE leaves the background alone, and asking does not validate the region, so a pending paint
// stays pending for the pump.
bool NeedsPaint(const TWinControl& control) { return GetUpdateRect(control.Handle(), nullptr, FALSE) != FALSE; }

// A gauge on a shown form, with its maximum set and painted.
struct ShownGauge {
    explicit ShownGauge(int maximum) {
        form.Show();
        gauge.SetMaxValue(maximum);
        Application->ProcessMessages();
    }
    TForm form{TestForm};
    TPanel panel{form, TestPanel};
    TCGauge gauge{panel, TestGauge};
};

// However many steps a run makes, the gauge is drawn again only when its percentage changes.
TEST(ClassLibrary, TheGaugeRepaintsOnlyWhenItsPercentageChanges) {
    ShownGauge shown(1000);
    TCGauge& gauge = shown.gauge;
    ASSERT_FALSE(NeedsPaint(gauge));
    for (int step = 0; step < 9; ++step) gauge.AddProgress(1);
    EXPECT_EQ(gauge.PercentDone(), 0);
    EXPECT_FALSE(NeedsPaint(gauge));
    gauge.AddProgress(1);
    EXPECT_EQ(gauge.PercentDone(), 1);
    EXPECT_TRUE(NeedsPaint(gauge));
    Application->ProcessMessages();
    EXPECT_FALSE(NeedsPaint(gauge)) << "painted at the pump";
    gauge.SetProgress(5000);
    EXPECT_EQ(gauge.Progress(), 1000) << "never past the maximum";
}

// A copy moves the gauge on within its step, never back, and the step shows what it shows
// without the copy.
TEST(ClassLibrary, TheGaugesPartOfAStepGoesOnlyForwardAndTheStepEndsIt) {
    ShownGauge shown(14);
    TCGauge& gauge = shown.gauge;
    gauge.SetProgress(8);
    EXPECT_EQ(gauge.PercentDone(), 57);
    Application->ProcessMessages();
    gauge.SetStepPart(StepParts / 2);
    EXPECT_EQ(gauge.PercentDone(), 60);
    EXPECT_TRUE(NeedsPaint(gauge));
    Application->ProcessMessages();
    gauge.SetStepPart(StepParts / 4);
    EXPECT_EQ(gauge.PercentDone(), 60) << "a copy tried again starts from its beginning";
    EXPECT_FALSE(NeedsPaint(gauge));
    gauge.SetStepPart(StepParts * 2);
    EXPECT_EQ(gauge.PercentDone(), 64) << "no more than the next step shows";
    gauge.AddProgress(1);
    EXPECT_EQ(gauge.PercentDone(), 64);
    gauge.SetStepPart(StepParts / 8);
    EXPECT_EQ(gauge.PercentDone(), 65) << "the part begins again at the step";
    gauge.SetProgress(14);
    gauge.SetStepPart(StepParts / 2);
    EXPECT_EQ(gauge.PercentDone(), 100);
    gauge.SetMaxValue(28);
    EXPECT_EQ(gauge.PercentDone(), 50);
}

}  // namespace
