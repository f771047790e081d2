#include "OwnEntry.h"

namespace {

std::wstring FinalPathOf(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) return L"";
        const bool fits = length < path.size();
        path.resize(length);
        if (fits) return path;
    }
}

bool SameName(const std::wstring& one, const std::wstring& other) {
    return CompareStringOrdinal(one.c_str(), static_cast<int>(one.size()), other.c_str(),
                                static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

KernelHandle OpenFolder(const std::wstring& folder) {
    return KernelHandle(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool HasThisNameOnly(HANDLE file) {
    FILE_ATTRIBUTE_TAG_INFO tag;
    FILE_STANDARD_INFO standard;
    if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) ||
        !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard))
        return false;
    return !(tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
           standard.NumberOfLinks <= 1;
}

// The file's path is compared with its folder's: the folder may lie behind links of its own
// (an installation reached through a drive letter or a link), which both paths then resolve.
// Where the system gives no such path, this check has nothing to add to HasThisNameOnly.
bool IsTheEntryAt(HANDLE file, const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return true;
    const KernelHandle folder = OpenFolder(path.substr(0, separator + 1));
    const std::wstring filePath = FinalPathOf(file);
    const std::wstring folderPath = folder ? FinalPathOf(folder.get()) : L"";
    if (filePath.empty() || folderPath.empty()) return true;
    const std::wstring joint = folderPath.back() == L'\\' ? L"" : L"\\";
    return SameName(filePath, folderPath + joint + path.substr(separator + 1));
}
