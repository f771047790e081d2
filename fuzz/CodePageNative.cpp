// The lead-byte table of the double-byte ANSI code pages, for the native build of the text rules
// (the Windows build asks the system instead).
#include "core/CodePage.h"

bool IsLeadByte(unsigned codePage, unsigned char byte) {
    switch (codePage) {
        case 932:  // Japanese (Shift JIS)
            return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        case 936:  // Simplified Chinese (GBK)
        case 949:  // Korean
        case 950:  // Traditional Chinese (Big5)
            return byte >= 0x81 && byte <= 0xFE;
        default:  // single-byte code pages
            return false;
    }
}

unsigned AnsiCodePage() { return 1252; }
