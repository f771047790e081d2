#include "base/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <utility>

namespace {

bool IsOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

HANDLE NewEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }

// The system reports a failure as null or as INVALID_HANDLE_VALUE depending on the call.
TEST(Owned, TakesNullAndTheInvalidValueAlikeAsNoHandle) {
    for (const HANDLE failure : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        const KernelHandle kernel(failure);
        EXPECT_FALSE(kernel);
        EXPECT_EQ(kernel.get(), nullptr);
        const FindHandle find(failure);
        EXPECT_FALSE(find);
    }
    WIN32_FIND_DATAA entry;
    const FindHandle none(FindFirstFileA("C:\\no such folder\\*", &entry));
    EXPECT_FALSE(none);
}

TEST(Owned, ClosesItsHandleOnceWhenItEndsOrIsReset) {
    HANDLE event = NewEvent();
    ASSERT_TRUE(IsOpen(event));
    {
        const KernelHandle owner(event);
        EXPECT_TRUE(owner);
        EXPECT_EQ(owner.get(), event);
    }
    EXPECT_FALSE(IsOpen(event));

    event = NewEvent();
    KernelHandle owner(event);
    owner.reset(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(IsOpen(event));
    EXPECT_FALSE(owner);
}

TEST(Owned, AMoveOrAReleaseHandsTheHandleOver) {
    const HANDLE event = NewEvent();
    KernelHandle first(event);
    KernelHandle second(std::move(first));
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved-from owner is empty
    EXPECT_EQ(second.get(), event);
    KernelHandle third;
    third = std::move(second);
    EXPECT_EQ(third.get(), event);
    const HANDLE released = third.release();
    EXPECT_FALSE(third);
    EXPECT_TRUE(IsOpen(released)) << "a released handle stays open";
    CloseHandle(released);
}

}  // namespace
