#pragma once

#include <exception>
#include <functional>
#include <string>

// How the controls raise their events, beneath all of them. No exception may unwind through the
// system's code: what escapes a handler goes to the exception reporter, which the application
// installs to show it, and no further. With no reporter installed it is dropped.
using ExceptionReporter = void (*)(const std::exception_ptr& error);
void InstallExceptionReporter(ExceptionReporter reporter);  // null takes it out again
void ReportException(const std::exception_ptr& error);

// Runs an event's handler, when it has one; what escapes it is reported.
void RaiseEvent(const std::function<void()>& handler);

// The text an exception box shows for error: a standard exception's message, else nothing.
std::string ExceptionMessage(const std::exception_ptr& error);
