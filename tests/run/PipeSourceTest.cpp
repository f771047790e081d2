#include "support/ImportWatch.h"
#include "support/PipeServer.h"
#include "support/TestFiles.h"
#include "system/Win32FileSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <thread>

// The new version's folder may be given as a named pipe (\\.\pipe\<name>\): the program serving
// it may learn who the updater is, never act as it.
namespace {

constexpr DWORD QualityOfService = SECURITY_SQOS_PRESENT | 0x000F0000;  // presence, level, tracking, effective only

// The open of the new file asks for identification only. Wine gives a pipe's server the right to
// act as its client whatever the client asks for, so there the flags passed to CreateFileW are
// all that can be seen; on Windows the test below shows their effect too.
TEST(PipeSource, TheNewFileIsOpenedForIdentificationOnly) {
    TempFolder folder("pipe-flags");
    const std::string source = folder / "Pandex.exe";
    WriteTextFile(source, "new");
    Win32FileSystem files;
    std::unique_ptr<IFileSystem::CopySource> opened;
    {
        const CreateFileWatch watch;
        ASSERT_TRUE(watch.Installed()) << "CreateFileW is not among the program's imports";
        ASSERT_EQ(files.OpenCopySource(source, opened), 0u);
    }
    const std::vector<CreateFileWatch::Call> calls = CreateFileWatch::Calls();
    ASSERT_FALSE(calls.empty());
    for (const CreateFileWatch::Call& call : calls)
        EXPECT_EQ(call.flagsAndAttributes & QualityOfService,
                  static_cast<DWORD>(SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION));
}

// A server of the test's own at the new file's name: it gets a client that it may identify and
// no more, where the system keeps to what clients ask for (the level that a client asking for
// identification gives shows whether it does).
TEST(PipeSource, APipesServerCannotActAsTheUpdater) {
    const std::string name = "ostrel-source-" + std::to_string(GetCurrentProcessId());
    PipeServer server(name + "\\Pandex.exe");
    ASSERT_TRUE(server.Listening()) << GetLastError();
    int level = -2;
    std::thread serving([&] { level = server.LevelOfClient(30000); });
    Win32FileSystem files;
    std::unique_ptr<IFileSystem::CopySource> opened;
    files.OpenCopySource("\\\\.\\pipe\\" + name + "\\Pandex.exe", opened);
    serving.join();
    ASSERT_GE(level, 0) << "the open did not reach the pipe";
    ExpectIdentificationAtMost(level);
}

}  // namespace
