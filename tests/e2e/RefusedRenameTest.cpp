#include "support/ScratchDisk.h"
#include "support/UpdaterInstallation.h"

#include <gtest/gtest.h>

// The built updater where an installed file cannot be moved to its backup: its folder lets the
// files be written but not renamed or deleted. Such a step writes nothing over the installed
// file, whatever the copy would have met, and says so in the log.
namespace {

constexpr unsigned long long MiB = 1024ull * 1024;

std::string Arguments(const UpdaterInstallation& install) { return " " + Quote(install.SourceDir()); }

std::string FolderOf(const std::string& name) {
    const std::size_t slash = name.find_last_of('\\');
    return slash == std::string::npos ? "" : name.substr(0, slash);
}

struct Case {
    const char* what;
    std::string name;    // the step's file
    std::string folder;  // its folder, the one made immutable ("" is the installation folder)
    std::size_t newSize;
    // With a megabyte and a half left free on the disk, a copy in place of the 3 MiB new file
    // stops part-way.
    bool diskNearlyFull;
};

TEST(RefusedRename, AFileThatCannotBeMovedToItsBackupKeepsItsOldContentAndTheRunGoesOn) {
    const Case cases[] = {
        {"a template whose new file fits", "Reports\\a.fr3", "Reports", 0, false},
        {"a template whose new file does not fit", "Reports\\a.fr3", "Reports", 3 * MiB, true},
        {"a named file whose new file fits", "Pandex.exe", "", 0, false},
        {"a named file whose new file does not fit", "Pandex.exe", "", 3 * MiB, true},
    };
    for (const Case& c : cases) {
        ScratchDisk disk("refused-rename", 16);
        if (!disk.Mounted()) GTEST_SKIP() << "an ext4 image cannot be loop-mounted here (needs root and e2fsprogs)";
        UpdaterInstallation install("refused-rename", {"a.fr3"}, disk.Path());
        if (c.newSize > 0) install.AddSource(c.name, std::string(c.newSize, 'n'));
        // A folder that takes no new entry needs the log and the main program's record there before.
        WriteTextFile(install.AppDir() + "OstrelUpdater.log", "");
        WriteTextFile(install.AppDir() + "started.log", "");
        if (c.diskNearlyFull) FillDiskLeaving(install.Root(), 3 * MiB / 2);
        ImmutableFolder immutable(install.AppDir() + c.folder);
        ASSERT_TRUE(immutable.Refuses()) << c.what << ": chattr +i has not taken";

        ASSERT_EQ(install.Run(Arguments(install)), 0u) << c.what;
        const std::string reason = install.ReasonOfFailedCopy(c.name);
        EXPECT_FALSE(reason.empty()) << c.what << ": no failed copy of " << c.name << " alone in the log";
        std::string expectedLog = install.ExpectedLog(Arguments(install));
        for (const auto& [name, content] : install.Before()) {
            const std::string installed = install.Installed(name);
            if (FolderOf(name) == c.folder) {
                EXPECT_TRUE(installed == content)
                    << c.what << ": " << name << " holds "
                    << (installed == install.NewContentOf(name) ? "its new content"
                                                                : std::to_string(installed.size()) + " bytes");
                const std::string succeeded = install.SucceededGroup(name);
                expectedLog.replace(expectedLog.find(succeeded), succeeded.size(), install.FailedGroup(name, reason));
            } else {
                EXPECT_TRUE(installed == install.NewContentOf(name)) << c.what << ": " << name;
            }
        }
        EXPECT_EQ(install.LogBytes(), expectedLog) << c.what;
        EXPECT_TRUE(install.NoBackupLeft()) << c.what;
        EXPECT_EQ(install.MainProgramStarts(30000).size(), 1u) << c.what;
    }
}

}  // namespace
