// The host's file calls over Windows. A host file is a handle; names are
// bytes of the OEM code page, which reach the system as wide characters.
// Reads and writes name their offset, so no file position is kept. Room is
// reserved by the file's allocation, which the system gives back beyond the
// file's end when it is closed; where a file system has no such allocation
// the reservation fails. Windows sets a process no file-size limit.
#include "platform/host_files.h"

#include <windows.h>

namespace {

constexpr DWORD MOST_MOVED = 1u << 30; // bytes of one read or write

HANDLE HANDLE_OF(HOST_FILE file) { return reinterpret_cast<HANDLE>(file); }

OVERLAPPED AT_OFFSET(uint64_t offset) {
    OVERLAPPED at = {};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    return at;
}

DWORD PART(size_t count) { return count < MOST_MOVED ? DWORD(count) : MOST_MOVED; }

} // namespace

// An output that is a link (a reparse point) is opened as itself, not
// followed, so that the file names can refuse it.
HOST_FILE HOST_OPEN(const char* name, HOST_ACCESS access) {
    WCHAR wide[MAX_PATH];
    if (MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, name, -1, wide, MAX_PATH) == 0) return -1;
    bool writing = access == HOST_WRITING;
    HANDLE file = CreateFileW(wide, (writing ? GENERIC_WRITE : GENERIC_READ) | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              writing ? OPEN_ALWAYS : OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | (writing ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
    return file == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<HOST_FILE>(file);
}

// A read from the end of the file on gives 0 bytes.
int64_t HOST_READ_AT(HOST_FILE file, uint8_t* into, size_t count, uint64_t offset) {
    OVERLAPPED at = AT_OFFSET(offset);
    DWORD got = 0;
    if (ReadFile(HANDLE_OF(file), into, PART(count), &got, &at)) return got;
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

int64_t HOST_WRITE_AT(HOST_FILE file, const uint8_t* from, size_t count, uint64_t offset) {
    OVERLAPPED at = AT_OFFSET(offset);
    DWORD put = 0;
    return WriteFile(HANDLE_OF(file), from, PART(count), &put, &at) ? int64_t(put) : -1;
}

bool HOST_RESERVE(HOST_FILE file, uint64_t offset, uint64_t length) {
    FILE_STANDARD_INFO facts;
    if (!GetFileInformationByHandleEx(HANDLE_OF(file), FileStandardInfo, &facts, sizeof facts)) return false;
    uint64_t end = offset + length;
    if (uint64_t(facts.AllocationSize.QuadPart) >= end) return true;
    FILE_ALLOCATION_INFO room;
    room.AllocationSize.QuadPart = LONGLONG(end);
    return SetFileInformationByHandle(HANDLE_OF(file), FileAllocationInfo, &room, sizeof room);
}

// A length that the file has is left as it is: Wine asks the disk for room
// even then, and a full disk refuses.
bool HOST_SET_LENGTH(HOST_FILE file, uint64_t length) {
    LARGE_INTEGER size;
    if (GetFileSizeEx(HANDLE_OF(file), &size) && uint64_t(size.QuadPart) == length) return true;
    FILE_END_OF_FILE_INFO end;
    end.EndOfFile.QuadPart = LONGLONG(length);
    return SetFileInformationByHandle(HANDLE_OF(file), FileEndOfFileInfo, &end, sizeof end);
}

bool HOST_CLOSE(HOST_FILE file) { return CloseHandle(HANDLE_OF(file)); }

uint64_t HOST_FILE_SIZE_LIMIT() { return UINT64_MAX; }
