// The system's messages without the system, for the native build: the texts Wine gives for the
// codes that the model of a file system fails with.
#include "SystemMessage.h"

std::string SystemMessage(unsigned long code) {
    switch (code) {
        case 2: return "File not found.\r\n";
        case 3: return "Path not found.\r\n";
        case 5: return "Access denied.\r\n";
        case 32: return "Sharing violation.\r\n";
        case 80: return "File exists.\r\n";
        case 112: return "Disk full.\r\n";
        case 183: return "File already exists.\r\n";
        default: return "";
    }
}
