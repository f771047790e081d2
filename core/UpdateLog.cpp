#include "UpdateLog.h"

#include "system/CodePage.h"
#include "system/LogStream.h"

#include <cstdarg>

// Each line is flushed as soon as it is written, so that a run ended by force or a crash leaves a
// log that reaches its last step: Windows' C library would keep up to 4 KiB of it in the stream's
// buffer. (Wine's writes through at once, so there the flush changes nothing that can be seen.)
bool UpdateLog::Open(const std::string& path) {
    file_.reset(OpenLogStream(path));
    codePage_ = AnsiCodePage();
    return IsOpen();
}

void UpdateLog::Close() { file_.reset(); }

void UpdateLog::Line(const char* format, ...) {
    if (!file_) return;
    va_list arguments;
    va_start(arguments, format);
    // The system C library's own formatting: the compiler's portable replacement, which the C++
    // library asks for by default, would add a tenth to the program's size for "%s" and "%d".
#ifdef _WIN32
    __ms_vfprintf(file_.get(), format, arguments);
#else
    std::vfprintf(file_.get(), format, arguments);
#endif
    va_end(arguments);
    std::fflush(file_.get());
}

std::string UpdateLog::Logged(const std::string& text) const { return InCodePage(text, codePage_); }

void UpdateLog::FormCreate() { Line("TfmUpdater::FormCreate\n"); }

void UpdateLog::CommandLine(const std::string& raw) {
    if (!file_) return;
    const std::string line = Logged(raw);
    std::fwrite(line.data(), 1, line.size(), file_.get());
    Line("\n");
}

void UpdateLog::FormShowStart() { Line("TfmUpdater::FormShow 1\n"); }

void UpdateLog::FormShowEnd() { Line("TfmUpdater::FormShow 2\n"); }

void UpdateLog::Start() { Line("START\n"); }

void UpdateLog::Renaming(const std::string& from, const std::string& to) {
    Line("Renaming file: \"%s\" to \"%s\"\n", Logged(from).c_str(), Logged(to).c_str());
}

void UpdateLog::Copying(const std::string& from, const std::string& to) {
    Line("Copying file: \"%s\" to \"%s\"\n", Logged(from).c_str(), Logged(to).c_str());
}

void UpdateLog::CopyingOk() { Line("Copying OK\n"); }

void UpdateLog::TemplateCopyFailed(const std::string& error, const std::string& from, const std::string& to) {
    Line("Copying FAILED (%s). Renaming file: \"%s\" to \"%s\"\n", Logged(error).c_str(), Logged(from).c_str(),
         Logged(to).c_str());
}

void UpdateLog::CopyFailed(const std::string& error) { Line("Copying FAILED (%s)\n", Logged(error).c_str()); }

void UpdateLog::StartFailed(const std::string& program, const std::string& error) {
    Line("Starting program: \"%s\" FAILED (%s)\n", Logged(program).c_str(), Logged(error).c_str());
}
