#include "classlib/BackgroundWork.h"
#include "classlib/Exception.h"
#include "classlib/Form.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <stdexcept>

// Work on a thread of its own while the window's thread runs its messages.
namespace {

const TFormSettings WorkForm = {.className = "TWorkTestForm",
                                .clientWidth = 40,
                                .clientHeight = 40,
                                .borderless = true,
                                .screenCenter = false,
                                .color = clBtnFace};

// Long enough for any load; the window's thread answers within its wake when it runs at all.
constexpr UINT PatienceMs = 30000;

// The work blocks until the window has answered a message sent to it and this thread has woken
// twice: neither can happen while the work runs on the window's thread.
TEST(BackgroundWork, TheWindowAnswersAndWakesWhileTheWorkWaitsForIt) {
    TForm form(WorkForm);
    const HWND window = form.HandleNeeded();
    const DWORD windowThread = GetCurrentThreadId();
    std::atomic<int> wakes{0};
    std::atomic<int> wakesAtEnd{-1};
    bool answered = false;
    DWORD workThread = windowThread;
    RunInBackground(
        [&] {
            workThread = GetCurrentThreadId();
            DWORD_PTR result = 0;
            answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, PatienceMs, &result) != 0;
            for (const DWORD start = GetTickCount(); wakes < 2 && GetTickCount() - start < PatienceMs;) Sleep(1);
            wakesAtEnd = wakes.load();
        },
        [&] {
            EXPECT_EQ(GetCurrentThreadId(), windowThread) << "a wake ran on the work's thread";
            ++wakes;
        });
    EXPECT_NE(workThread, windowThread) << "the work ran on the window's thread";
    EXPECT_TRUE(answered) << "the window answered no message during the work";
    EXPECT_GE(wakesAtEnd, 2) << "the window's thread did not wake during the work";
    EXPECT_GT(wakes, wakesAtEnd) << "no wake after the work's end";
}

// What the work throws comes out here, once the work has ended and the last wake has shown its end.
TEST(BackgroundWork, WhatTheWorkThrowsIsThrownHereAfterItsEndAndTheLastWake) {
    std::atomic<bool> ended{false};
    bool lastWakeSawTheEnd = false;
    try {
        RunInBackground(
            [&] {
                ended = true;
                throw Exception("the work failed");
            },
            [&] { lastWakeSawTheEnd = ended; });
        ADD_FAILURE() << "nothing was thrown";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "the work failed");
    }
    EXPECT_TRUE(lastWakeSawTheEnd);
}

}  // namespace
