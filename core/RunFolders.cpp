/*
 * Gathers the folders in order, dropping repeats by a linear search.
 */
#include "RunFolders.h"

#include "NamedFiles.h"

#include <algorithm>

std::vector<std::string> FoldersARunWritesIn(const std::string& appDir) {
    std::vector<std::string> folders = {appDir, appDir + TemplateFolder + "\\"};
    for (const NamedFile& file : NamedFiles) {
        const std::string folder = appDir + file.subfolder;
        // An empty subfolder gives appDir, which is already listed; the comparison minds letter
        // case.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    return folders;
}
