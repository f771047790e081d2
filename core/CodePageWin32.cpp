#include "CodePage.h"

#include <windows.h>

bool IsLeadByte(unsigned codePage, unsigned char byte) { return IsDBCSLeadByteEx(codePage, byte) != FALSE; }

unsigned AnsiCodePage() { return GetACP(); }
