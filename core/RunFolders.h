#pragma once

#include <string>
#include <vector>

// The folder of the report templates, in the installation and in the new version alike.
inline constexpr const char* TemplateFolder = "Reports";

// The folders of the installation at appDir (with its trailing "\") that a run writes in, each
// once and with its trailing "\": the installation folder, the templates' folder, then the named
// files' folders in the order of their list.
std::vector<std::string> FoldersARunWritesIn(const std::string& appDir);
