#pragma once

#include "base/FileStream.h"

#include <cstdio>
#include <memory>
#include <string>

#ifdef _WIN32
#define OSTREL_LOG_FORMAT __attribute__((format(ms_printf, 2, 3)))
#else
#define OSTREL_LOG_FORMAT __attribute__((format(printf, 2, 3)))
#endif

// The plain-text record of one run, rewritten at every start and written through the one stream
// that Open gives, to its last line; never opened again by name, so that whatever takes the
// name meanwhile gets none of it. When the file cannot be opened the run goes on without it:
// every write is then a no-op. It takes UTF-8 texts and writes them in
// the system's ANSI code page (CodePage.h), the log's encoding.
class UpdateLog {
public:
    static constexpr const char* LogName = "OstrelUpdater.log";

    bool Open(const std::string& path);  // empty, text mode; see OpenLogStream
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    void FormCreate();
    void CommandLine(const std::string& raw);  // written verbatim, never as a format
    void FormShowStart();                      // the show handler's first line, before the empty-source test
    void FormShowEnd();                        // and its last, after it
    void Start();
    void Renaming(const std::string& from, const std::string& to);
    void Copying(const std::string& from, const std::string& to);
    void CopyingOk();
    void TemplateCopyFailed(const std::string& error, const std::string& from, const std::string& to);
    void CopyFailed(const std::string& error);
    void StartFailed(const std::string& program, const std::string& error);

private:
    // One formatted write per line, passed on to the system at once.
    void Line(const char* format, ...) OSTREL_LOG_FORMAT;
    std::string Logged(const std::string& text) const;  // in the log's code page

    FileStream file_;
    unsigned codePage_ = 0;
};
