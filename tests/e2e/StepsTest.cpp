#include "support/UpdaterInstallation.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

// The updater's steps where a name is another's backup or stands in a temporary name's way, as a
// user's update meets them.
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// A new version that brings both a template and "_" + its name, in either order of the listing
// ("_" sorts after Latin letters and before "~" and the letters from 0x80 on): every installed one
// is replaced, on this update and on the next.
TEST(Steps, ATemplateAndOneOfItsBackupsNameAreBothUpdatedTwiceInARow) {
    const std::vector<std::string> templates = {"a.fr3", "_a.fr3", "b.fr3", "_b.fr3", "~x.fr3", "_~x.fr3"};
    UpdaterInstallation install("pairs", templates);
    for (const int update : {1, 2}) {
        ASSERT_EQ(install.Run(" " + Quote(install.SourceDir())), 0u) << update;
        const std::string log = install.LogBytes();
        EXPECT_EQ(Count(log, "Copying OK\r\n"), templates.size() + 8) << "update " << update << ":\n" << log;
        EXPECT_EQ(Count(log, "Copying FAILED"), 0u) << "update " << update;
        for (const std::string& name : templates)
            EXPECT_EQ(install.Installed("Reports\\" + name), install.NewContentOf("Reports\\" + name))
                << name << ", update " << update;
        EXPECT_EQ(FolderEntries(install.AppDir() + "Reports").size(), templates.size())
            << "a backup was left, update " << update;
    }
}

// A folder of the user's at a new template's first temporary name leaves it the second; a new
// template whose name is as long as a name may be gets in, its temporary name being short.
TEST(Steps, AFolderAtATemporaryNameAndTheLongestNameLetTheNewFileIn) {
    UpdaterInstallation install("temporary-names");
    const std::string fresh = "Reports\\fresh.fr3";
    const std::string longest = "Reports\\" + std::string(250, 'l') + ".fr3";
    install.AddSource(fresh, "new fresh");
    install.AddSource(longest, "new, long");
    const std::string folder = install.AppDir() + TemporaryOf(fresh, 0);
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_EQ(install.Run(" " + Quote(install.SourceDir())), 0u);
    EXPECT_EQ(install.Installed(fresh), "new fresh");
    EXPECT_EQ(install.Installed(longest), "new, long");
    EXPECT_TRUE(PathExists(folder)) << "the folder is the user's";
    EXPECT_EQ(Count(install.LogBytes(), "Copying FAILED"), 0u) << install.LogBytes();
}

}  // namespace
