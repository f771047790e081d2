/*
 * Joins the caller's text and the thread's last-error text into one exception.
 */
#include "Exception.h"

#include "base/ErrorText.h"

#include <windows.h>

Exception LastSystemError(const std::string& what) { return Exception(what + ": " + ErrorTextOf(GetLastError())); }
