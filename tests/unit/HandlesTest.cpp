/*
 * Checks how Owned treats empty values, closing, moving and the thread's last error. The first
 * tests use real kernel events and ask the system whether a handle is still open; the later ones
 * use RecordClose, which just notes the value. These share the list closed, so each clears it
 * before it creates an owner.
 */
#include "base/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <utility>
#include <vector>

namespace {

// The system can give a closed handle's value to a new object, so the question has to come before
// another handle is opened.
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
    // The folder does not exist, so this is a genuine failure that comes back as
    // INVALID_HANDLE_VALUE.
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
    // The old handle is closed although the new value counts as none, and the owner is left empty.
    owner.reset(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(IsOpen(event));
    EXPECT_FALSE(owner);
}

TEST(Owned, AMoveOrATakeHandsTheHandleOver) {
    const HANDLE event = NewEvent();
    KernelHandle first(event);
    KernelHandle second(std::move(first));
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved-from owner is empty
    EXPECT_EQ(second.get(), event);
    KernelHandle third;
    third = std::move(second);
    EXPECT_EQ(third.get(), event);
    const HANDLE taken = third.Take();
    EXPECT_FALSE(third);
    EXPECT_TRUE(IsOpen(taken)) << "a handle taken stays open";
    // Take gave up the duty to close, so a new owner takes it on and the event does not leak.
    const KernelHandle last(taken);
}

TEST(Owned, AResetToItsOwnHandleKeepsItOpen) {
    const HANDLE event = NewEvent();
    KernelHandle owner(event);
    // Closing the old handle without comparing it first would leave the owner with a dead one.
    owner.reset(event);
    EXPECT_TRUE(IsOpen(event));
    EXPECT_EQ(owner.get(), event);
}

// The handles a test owner closed, with a close that changes the thread's last error.
std::vector<HANDLE> closed;
// Setting an error of its own on purpose shows up an owner that does not put the earlier one back.
BOOL WINAPI RecordClose(HANDLE handle) {
    closed.push_back(handle);
    SetLastError(ERROR_INVALID_HANDLE);
    return TRUE;
}
using WindowSystemKind = Owned<HANDLE, &RecordClose>;
using KernelKind = Owned<HANDLE, &RecordClose, NoHandle::NullOrInvalidValue>;

TEST(Owned, ClosingKeepsTheLastErrorOfTheCallBefore) {
    closed.clear();
    // This value reaches only RecordClose, so it need not be a real handle.
    const auto handle = reinterpret_cast<HANDLE>(0x1234);
    {
        KernelKind owner(handle);
        SetLastError(ERROR_FILE_NOT_FOUND);
        owner.reset();
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        owner.reset(handle);
        // Set last in the block, this error has to survive the close made by the destructor.
        SetLastError(ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "after the owner ended";
    // One entry comes from the reset and one from the destructor; giving the empty owner a handle
    // closed nothing.
    EXPECT_EQ(closed, (std::vector<HANDLE>{handle, handle}));
}

// Only the kernel's calls report a failure with INVALID_HANDLE_VALUE; for the window system's
// handles it is a value like any other.
TEST(Owned, OnlyAKernelHandlesOwnerTakesTheInvalidValueForNone) {
    closed.clear();
    {
        const KernelKind kernel(INVALID_HANDLE_VALUE);
        EXPECT_FALSE(kernel);
        const WindowSystemKind window(INVALID_HANDLE_VALUE);
        EXPECT_TRUE(window);
        const WindowSystemKind none(nullptr);
        EXPECT_FALSE(none);
    }
    // The single entry is the window owner's; the other two held nothing to close.
    EXPECT_EQ(closed, std::vector<HANDLE>{INVALID_HANDLE_VALUE});
}

}  // namespace
