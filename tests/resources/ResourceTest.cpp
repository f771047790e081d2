/*
 * Compares the resources of the built updater with the version passed in the environment and with
 * a fixed table of icon images. The environment text is split into project version and snapshot
 * commit, and the expected numbers and texts are put together from these parts. Version blocks
 * come through the file version functions; the manifest and the icons are raw bytes from the
 * executable mapped as data. The fixture checks the version and the loaded module first, so a test
 * body runs only when both are there.
 */
#include "base/Handles.h"
#include "classlib/WindowHandles.h"
#include "support/UpdaterProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

// The resources of the built updater as Windows reads them: its version, its manifest, its icons.
namespace {

using LibraryHandle = Owned<HMODULE, &::FreeLibrary>;
using IconHandle = Owned<HICON, &::DestroyIcon>;

// The build's version as CTest passes it: a release's "x.y.z", a snapshot's "x.y.z-dev+<commit>".
std::string BuildVersion() {
    // Unset, the variable gives a null pointer, from which no std::string may be built. The empty
    // text returned instead parses to the single number 0, so the fixture's check for three
    // numbers stops the test.
    const char* version = std::getenv("OSTREL_PROJECT_VERSION");
    return version ? version : "";
}

const std::string SnapshotMark = "-dev+";

// The project's version, "x.y.z".
std::string ProjectVersion() { return BuildVersion().substr(0, BuildVersion().find(SnapshotMark)); }

// The short commit of a snapshot build, empty for a release's.
std::string Snapshot() {
    // For "1.4.2-dev+ab12cd3" the mark is found at 5 and is 5 long, so the commit starts at 10. A
    // release has no mark: the search gives npos, which also makes substr in ProjectVersion keep
    // the whole text.
    const std::size_t mark = BuildVersion().find(SnapshotMark);
    return mark == std::string::npos ? "" : BuildVersion().substr(mark + SnapshotMark.size());
}

// A release's version texts are its four numbers; a snapshot's, "x.y.z-dev+<commit>".
std::string VersionText() {
    return Snapshot().empty() ? ProjectVersion() + ".0" : ProjectVersion() + "-dev+" + Snapshot();
}

// Splits at the dots: "1.4.2" gives 1, 4, 2. An empty part counts as 0, so "1.4." gives three
// numbers and "" gives one; the result is never empty.
std::vector<unsigned> VersionNumbers(const std::string& text) {
    std::vector<unsigned> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('.', start), text.size());
        numbers.push_back(static_cast<unsigned>(std::strtoul(text.substr(start, end - start).c_str(), nullptr, 10)));
        start = end + 1;
    }
    return numbers;
}

std::string Updater() { return BuiltProgram("OstrelUpdater.exe"); }

std::vector<char> VersionInfo() {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(Updater().c_str(), &ignored);
    std::vector<char> info(size);
    // A failed size query leaves the vector empty and skips the second call; a failed read clears
    // it. Callers therefore test only for empty.
    if (size == 0 || !GetFileVersionInfoA(Updater().c_str(), 0, size, info.data())) info.clear();
    return info;
}

// A resource of the updater's, its bytes as they are stored.
std::string ResourceBytes(HMODULE module, LPCSTR type, WORD id) {
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (!resource) return {};
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    return std::string(static_cast<const char*>(bytes), SizeofResource(module, resource));
}

class UpdaterResources : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(VersionNumbers(ProjectVersion()).size(), 3u) << "OSTREL_PROJECT_VERSION: " << ProjectVersion();
        ASSERT_TRUE(module_) << Updater() << ": " << GetLastError();
    }
    // Mapped as data, the updater is not started and its imports are not resolved. The member is
    // set before SetUp runs, and its owner frees the module after each test.
    LibraryHandle module_{LoadLibraryExA(Updater().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)};
};

TEST_F(UpdaterResources, TheFixedVersionsAreTheProjectsVersion) {
    std::vector<char> info = VersionInfo();
    ASSERT_FALSE(info.empty()) << GetLastError();
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const std::vector<unsigned> v = VersionNumbers(ProjectVersion());
    // MAKELONG takes the low word first. Version 1.4.2 gives 0x00010004 here and 0x00020000 below,
    // where the low word is the fourth number, 0.
    const DWORD high = MAKELONG(v[1], v[0]);
    const DWORD low = MAKELONG(0, v[2]);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileFlags & VS_FF_PRERELEASE, Snapshot().empty() ? 0u : static_cast<DWORD>(VS_FF_PRERELEASE));
}

TEST_F(UpdaterResources, TheVersionTextsAreTheProjectsVersion) {
    std::vector<char> info = VersionInfo();
    ASSERT_FALSE(info.empty()) << GetLastError();
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"FileVersion", VersionText()},
        {"ProductVersion", VersionText()},
        {"ProductName", "Ostrel Updater"},
        {"OriginalFilename", "OstrelUpdater.exe"},
    };
    // The Russian block of the program's code page first, an English one beside it.
    for (const char* block : {"041904E3", "040904B0"}) {
        for (const auto& c : cases) {
            char* text = nullptr;
            UINT length = 0;
            // The path holds language and code page as eight hexadecimal digits, as in
            // \StringFileInfo\041904E3\FileVersion. A text missing from either block fails the
            // query.
            const std::string path = std::string("\\StringFileInfo\\") + block + "\\" + c.name;
            ASSERT_TRUE(VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &length))
                << block << " " << c.name;
            EXPECT_EQ(std::string(text), c.expected) << block << " " << c.name;
        }
        char* copyright = nullptr;
        UINT length = 0;
        const std::string path = std::string("\\StringFileInfo\\") + block + "\\LegalCopyright";
        ASSERT_TRUE(VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&copyright), &length));
        const std::string notice(copyright);
        const std::size_t year = notice.find("Copyright (C) 20");
        ASSERT_NE(year, std::string::npos) << notice;
        // The searched text is 16 characters long, so these are the last two digits of the year.
        // If the notice ends right after "20", notice[year + 16] is the terminating zero and &&
        // reads no further. The casts keep a negative char from isdigit, where it would be
        // undefined.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(notice[year + 16])) &&
                    std::isdigit(static_cast<unsigned char>(notice[year + 17])))
            << notice;
    }

    WORD* translations = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                               &length));
    // Two pairs of WORDs, language then code page, take 8 bytes. They match the block names above:
    // 1251 is 0x04E3 and 1200 is 0x04B0.
    ASSERT_EQ(length, 8u);
    EXPECT_EQ(translations[0], 0x0419);
    EXPECT_EQ(translations[1], 1251);
    EXPECT_EQ(translations[2], 0x0409);
    EXPECT_EQ(translations[3], 1200);
}

TEST_F(UpdaterResources, TheManifestNamesTheProjectsVersion) {
    const std::string manifest = ResourceBytes(module_.get(), RT_MANIFEST, 1);
    const std::string identity = "<assemblyIdentity type=\"win32\" name=\"Ostrel.OstrelUpdater\" version=\"" +
                                 ProjectVersion() + ".0\" processorArchitecture=\"x86\"/>";
    EXPECT_NE(manifest.find(identity), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
}

// The icon group's directory as stored in the executable: a GRPICONDIR and its entries.
#pragma pack(push, 2)
struct GroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
// Packed to 2 bytes an entry takes 14 bytes, where default alignment would pad it to 16 and shift
// every entry after the first. The header takes 6, so six entries make a group of 90 bytes.
struct GroupEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInRes;
    WORD id;
};
#pragma pack(pop)

// PNG stores its numbers with the highest byte first: 00 00 01 00 is 256. The cast stops a byte of
// 0x80 or more from being sign-extended over the bytes already gathered. The caller makes sure
// that four bytes exist from at on.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Pixels of a 32-bit image neither opaque nor transparent: its edges are smooth.
int PartlyTransparentPixels(const std::string& image, int size) {
    int count = 0;
    for (int i = 0; i < size * size; ++i) {
        // Pixels follow the 40-byte header as blue, green, red, alpha, so the first alpha is byte
        // 43. The index is not checked here; the caller asserts the image's size first.
        const auto alpha = static_cast<unsigned char>(image[sizeof(BITMAPINFOHEADER) + i * 4 + 3]);
        if (alpha != 0 && alpha != 255) ++count;
    }
    return count;
}

// Every size Windows shows, in 32-bit colour with alpha, 48 and 256 px PNG-compressed, and the
// 16-colour image at 32 px for 16-colour displays. On a true-colour display Windows picks the
// 32-bit image at every size, the one Alt+Tab and the taskbar show at 32 px too.
TEST_F(UpdaterResources, TheIconGroupHoldsEverySizeWindowsShows) {
    // The rows stand in the order of the group's entries, as the loop pairs them by index.
    const struct {
        int size;
        int colourCount;
        int bitCount;
        bool png;
        bool picked;  // on a true-colour display
    } expected[] = {{16, 0, 32, false, true},  {24, 0, 32, false, true}, {32, 16, 4, false, false},
                    {32, 0, 32, false, true},  {48, 0, 32, true, true},  {256, 0, 32, true, true}};

    const std::string group = ResourceBytes(module_.get(), RT_GROUP_ICON, 1);
    ASSERT_GE(group.size(), sizeof(GroupHeader));
    GroupHeader header{};
    std::memcpy(&header, group.data(), sizeof header);
    EXPECT_EQ(header.type, 1);
    ASSERT_EQ(header.count, std::size(expected));
    ASSERT_EQ(group.size(), sizeof(GroupHeader) + header.count * sizeof(GroupEntry));

    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& want = expected[i];
        SCOPED_TRACE(std::to_string(want.size) + " px, " + std::to_string(want.bitCount) + " bits");
        GroupEntry entry{};
        std::memcpy(&entry, group.data() + sizeof(GroupHeader) + i * sizeof(GroupEntry), sizeof entry);
        EXPECT_EQ(entry.width, want.size % 256);  // 256 is written as 0
        EXPECT_EQ(entry.height, want.size % 256);
        EXPECT_EQ(entry.colourCount, want.colourCount);
        EXPECT_EQ(entry.bitCount, want.bitCount);

        const std::string image = ResourceBytes(module_.get(), RT_ICON, entry.id);
        ASSERT_EQ(image.size(), entry.bytesInRes);
        if (want.png) {
            // The 8-byte signature and the whole IHDR chunk: 4 bytes of length, 4 of type, 13 of
            // data and 4 of checksum. Width lies at 16 and height at 20.
            ASSERT_GE(image.size(), 33u);
            EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
            EXPECT_EQ(image.substr(12, 4), "IHDR");
            EXPECT_EQ(BigEndian32(image, 16), static_cast<std::uint32_t>(want.size));
            EXPECT_EQ(BigEndian32(image, 20), static_cast<std::uint32_t>(want.size));
            EXPECT_EQ(image[24], 8);  // bits per channel
            EXPECT_EQ(image[25], 6);  // red, green, blue and alpha
        } else {
            ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
            BITMAPINFOHEADER bitmap{};
            std::memcpy(&bitmap, image.data(), sizeof bitmap);
            EXPECT_EQ(bitmap.biWidth, want.size);
            EXPECT_EQ(bitmap.biHeight, want.size * 2);  // the colour bitmap and the mask
            EXPECT_EQ(bitmap.biBitCount, want.bitCount);
            // The 4-bit image has a palette after its header and no alpha, so it is left out. At
            // 16 px the header and pixels need 40 + 1024 bytes; the mask that follows is not
            // counted.
            if (want.bitCount == 32) {
                ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER) + want.size * want.size * 4u);
                EXPECT_GT(PartlyTransparentPixels(image, want.size), want.size) << "edges without alpha";
            }
        }

        // Windows makes an icon of that size from it.
        const IconHandle icon{CreateIconFromResourceEx(reinterpret_cast<PBYTE>(const_cast<char*>(image.data())),
                                                       entry.bytesInRes, TRUE, 0x00030000, want.size, want.size,
                                                       LR_DEFAULTCOLOR)};
        ASSERT_TRUE(icon) << GetLastError();
        ICONINFO iconInfo{};
        ASSERT_TRUE(GetIconInfo(icon.get(), &iconInfo));
        // GetIconInfo makes two new bitmaps that the caller must delete; these owners do so at the
        // end of each pass.
        const GdiObject<HBITMAP> colour{iconInfo.hbmColor}, mask{iconInfo.hbmMask};
        BITMAP bitmap{};
        ASSERT_TRUE(GetObjectA(iconInfo.hbmColor, sizeof bitmap, &bitmap));
        EXPECT_EQ(bitmap.bmWidth, want.size);
        EXPECT_EQ(bitmap.bmHeight, want.size);

        // The image Windows itself picks for that size on a true-colour display is this one.
        const int picked = LookupIconIdFromDirectoryEx(reinterpret_cast<PBYTE>(const_cast<char*>(group.data())), TRUE,
                                                       want.size, want.size, LR_DEFAULTCOLOR);
        // Both 32 px rows ask for the same size and get the same id, which has to be the 32-bit
        // entry's and not the 16-colour one's.
        if (want.picked) EXPECT_EQ(picked, entry.id);
        else EXPECT_NE(picked, entry.id);
    }
}

}  // namespace
