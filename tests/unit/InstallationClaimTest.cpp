#include "core/InstallationClaim.h"

#include <gtest/gtest.h>

namespace {

// A claim held in this process stands for an updater running; a second one is another start.
TEST(InstallationClaim, OneClaimPerFolderLetterCaseIgnored) {
    const std::string folder = "C:\\Ostrel\\Caf\xE9 Inst";
    InstallationClaim running(folder);
    ASSERT_TRUE(running.Held());
    struct Case {
        std::string folder;
        bool held;
    };
    for (const Case& start : {Case{folder, false}, Case{"c:\\OSTREL\\CAF\xC9 inst", false},
                              Case{"C:\\Ostrel\\Caf\xE9 Inst2", true}, Case{"C:\\Ostrel", true}}) {
        InstallationClaim second(start.folder);
        EXPECT_EQ(second.Held(), start.held) << start.folder;
    }
    running.Release();
    EXPECT_FALSE(running.Held());
    EXPECT_TRUE(InstallationClaim(folder).Held()) << "a released claim can be taken again";
}

}  // namespace
