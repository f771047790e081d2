/*
 * Keeps one reporter for the whole program; RaiseEvent hands it whatever a handler throws, and
 * ExceptionMessage rethrows that to find its type and text.
 */
#include "Events.h"

namespace {
ExceptionReporter installedReporter = nullptr;
}  // namespace

void InstallExceptionReporter(ExceptionReporter reporter) { installedReporter = reporter; }

void ReportException(const std::exception_ptr& error) {
    if (installedReporter) installedReporter(error);
}

void RaiseEvent(const std::function<void()>& handler) {
    // Calling an empty std::function would throw std::bad_function_call, and an event without a
    // handler would be reported as an error.
    if (!handler) return;
    try {
        handler();
    } catch (...) {
        ReportException(std::current_exception());
    }
}

std::string ExceptionMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return std::string();
    }
}
