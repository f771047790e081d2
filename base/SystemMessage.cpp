/*
 * Fetches the message as UTF-16 into a fixed buffer and converts it; a failed call reports length
 * 0, hence the empty result.
 */
#include "SystemMessage.h"

#include "Utf.h"

#include <windows.h>

std::string SystemMessage(unsigned long code) {
    wchar_t buffer[256];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, sizeof buffer / sizeof buffer[0], nullptr);
    return Utf8FromWide(std::wstring_view(buffer, length));
}
