/*
 * Replaces the pointer to CreateFileW in the program's own import table with a recorder for as
 * long as a watch lives. The recorder notes each call and forwards it through passOn. Both the
 * list and passOn are shared by the whole process, and a second watch made meanwhile finds no slot
 * with the original in it, so it stays uninstalled. Calls that other modules make through their
 * own import tables are not seen.
 */
#include "ImportWatch.h"

#include <cstring>
#include <mutex>

namespace {

using CreateFileWFunction = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);

std::mutex callsLock;
std::vector<CreateFileWatch::Call> calls;
CreateFileWFunction passOn = nullptr;

HANDLE WINAPI Recorded(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                       DWORD flags, HANDLE model) {
    {
        const std::lock_guard<std::mutex> guard(callsLock);
        calls.push_back({path ? path : L"", flags});
    }
    // Called after the lock is released, so a slow open does not hold up other threads, and last,
    // so the caller finds the error code the real call left.
    return passOn(path, access, share, security, disposition, flags, model);
}

// The slot of this program's import table that holds kernel32's CreateFileW.
void* volatile* ImportSlot(void* function) {
    auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); module->Name;
         ++module) {
        if (_stricmp(reinterpret_cast<const char*>(base + module->Name), "kernel32.dll") != 0) continue;
        for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk); slot->u1.Function; ++slot) {
            // The loader has already put addresses in these slots, so the function is found by
            // address, not by name.
            if (reinterpret_cast<void*>(slot->u1.Function) == function)
                return reinterpret_cast<void* volatile*>(&slot->u1.Function);
        }
    }
    return nullptr;
}

void Write(void* volatile* slot, void* value) {
    DWORD was = 0;
    // The page with the table may be read-only; its former protection is put back afterwards.
    VirtualProtect(const_cast<void**>(slot), sizeof value, PAGE_READWRITE, &was);
    *slot = value;
    VirtualProtect(const_cast<void**>(slot), sizeof value, was, &was);
}

}  // namespace

CreateFileWatch::CreateFileWatch() {
    original_ = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CreateFileW"));
    slot_ = ImportSlot(original_);
    if (!slot_) return;
    {
        const std::lock_guard<std::mutex> guard(callsLock);
        calls.clear();
    }
    // Set before the slot changes, because another thread may enter the recorder at once.
    passOn = reinterpret_cast<CreateFileWFunction>(original_);
    Write(slot_, reinterpret_cast<void*>(&Recorded));
}

CreateFileWatch::~CreateFileWatch() {
    if (slot_) Write(slot_, original_);
}

std::vector<CreateFileWatch::Call> CreateFileWatch::Calls() {
    const std::lock_guard<std::mutex> guard(callsLock);
    return calls;
}
