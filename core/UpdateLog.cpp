#include "UpdateLog.h"

bool UpdateLog::Open(const std::string& path) {
    file_.reset(std::fopen(path.c_str(), "w"));
    return IsOpen();
}

void UpdateLog::Close() { file_.reset(); }

void UpdateLog::FormCreate() {
    if (file_) std::fprintf(file_.get(), "TfmUpdater::FormCreate\n");
}

void UpdateLog::CommandLine(const std::string& raw) {
    if (!file_) return;
    std::fwrite(raw.data(), 1, raw.size(), file_.get());
    std::fprintf(file_.get(), "\n");
}

void UpdateLog::FormShow(int point) {
    if (file_) std::fprintf(file_.get(), "TfmUpdater::FormShow %d\n", point);
}

void UpdateLog::Start() {
    if (file_) std::fprintf(file_.get(), "START\n");
}

void UpdateLog::Renaming(const std::string& from, const std::string& to) {
    if (file_) std::fprintf(file_.get(), "Renaming file: \"%s\" to \"%s\"\n", from.c_str(), to.c_str());
}

void UpdateLog::Copying(const std::string& from, const std::string& to) {
    if (file_) std::fprintf(file_.get(), "Copying file: \"%s\" to \"%s\"\n", from.c_str(), to.c_str());
}

void UpdateLog::CopyingOk() {
    if (file_) std::fprintf(file_.get(), "Copying OK\n");
}

void UpdateLog::TemplateCopyFailed(const std::string& error, const std::string& from, const std::string& to) {
    if (file_)
        std::fprintf(file_.get(), "Copying FAILED (%s). Renaming file: \"%s\" to \"%s\"\n", error.c_str(), from.c_str(),
                     to.c_str());
}

void UpdateLog::CopyFailed(const std::string& error) {
    if (file_) std::fprintf(file_.get(), "Copying FAILED (%s)\n", error.c_str());
}
