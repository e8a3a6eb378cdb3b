// File names over Windows. Drive 1 to 26 is the letter A to Z, and a name
// with a drive names that drive's current directory, as on DOS ("B:FOO.SQ"):
// through the current drive it is the current directory, and a drive that
// does not exist reaches nothing. A name holding "\" or "/" reaches nothing,
// so no name leads into another directory, and neither does a name holding
// a character that Windows' file names may not hold, nor a device name of
// Windows. The file system matches letter case itself. Only a regular file is
// taken: no directory, no device, and as an output no link (a reparse point),
// which is not followed. Two names are one file when they lead to the same
// volume and file index.
#include "platform/host_names.h"

#include <cstring>
#include <windows.h>

#include "platform/windows/device_names.h"

namespace {

constexpr size_t PATH_CAPACITY = 16; // "D:", 8 characters, ".", 3 characters, 0

// "D:NAME", or "NAME" for the current drive; false when the name can reach
// no file.
bool FORM_PATH(uint8_t drive, const char* name, char (&path)[PATH_CAPACITY]) {
    if (drive > 26 || std::strpbrk(name, "\\/<>:\"|?*") || IS_DEVICE_NAME(name)) return false;
    size_t length = std::strlen(name), at = 0;
    if (length + 3 > PATH_CAPACITY) return false;
    if (drive != 0) {
        path[at++] = char('A' + drive - 1);
        path[at++] = ':';
    }
    std::memcpy(path + at, name, length + 1);
    return true;
}

bool FACTS(HOST_FILE file, BY_HANDLE_FILE_INFORMATION& facts) {
    return GetFileInformationByHandle(reinterpret_cast<HANDLE>(file), &facts);
}

} // namespace

HOST_FILE HOST_OPEN_NAMED(uint8_t drive, const char* name, HOST_ACCESS access, uint64_t& size) {
    char path[PATH_CAPACITY];
    if (!FORM_PATH(drive, name, path)) return -1;
    HOST_FILE file = HOST_OPEN(path, access);
    if (file == -1) return -1;
    BY_HANDLE_FILE_INFORMATION facts;
    if (GetFileType(reinterpret_cast<HANDLE>(file)) != FILE_TYPE_DISK || !FACTS(file, facts) ||
        (facts.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        HOST_CLOSE(file);
        return -1;
    }
    size = uint64_t(facts.nFileSizeHigh) << 32 | facts.nFileSizeLow;
    return file;
}

// The input is open for reading, so a name that reaches it can be opened so.
bool HOST_NAMES_FILE(uint8_t drive, const char* name, HOST_FILE file) {
    char path[PATH_CAPACITY];
    if (!FORM_PATH(drive, name, path)) return false;
    HOST_FILE named = HOST_OPEN(path, HOST_READING);
    if (named == -1) return false;
    BY_HANDLE_FILE_INFORMATION a, b;
    bool same = FACTS(named, a) && FACTS(file, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    HOST_CLOSE(named);
    return same;
}
