// The host of sqextract over Windows. Paths and names are UTF-8 text of the
// program and reach the system as wide characters, so every name of a file
// system can be read and made; both slashes separate the parts of a path. The
// output directory is held open for the run without sharing its removal, so
// that its path keeps naming it; every name in it is its path joined with the
// name, and a name that is a link (a reparse point) is never followed. The
// temporary file is a new file of a name of its own in the directory, marked
// for removal by the system from its creation until it is kept, so nothing of
// it is left however the process ends; it gets its name by a rename of its
// own handle, which refuses a name that exists unless it is to replace it.
// A console's Ctrl-C, Ctrl-Break or close ends the run as Windows ends it on
// Ctrl-C, once a temporary file that is being kept has its name. The system's
// errors are told in the words of the C library's messages.
#include "extract/host_files.h"

#include <algorithm>
#include <string>
#include <vector>
#include <windows.h>
#include <shellapi.h>

#include "platform/windows/device_names.h"

const HOST_HANDLE HOST_STANDARD_OUTPUT{reinterpret_cast<intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE))};
const HOST_HANDLE HOST_STANDARD_ERROR{reinterpret_cast<intptr_t>(GetStdHandle(STD_ERROR_HANDLE))};
bool HOST_UNNAMED_TEMPORARIES = true; // Windows makes named temporary files only

namespace {

// An error of this program's own, beside the system's: a name that is a
// directory where a file is wanted.
constexpr DWORD IS_A_DIRECTORY = 0x20000000 | 21;

DWORD LAST_ERROR = 0;
std::string DIRECTORY;
HANDLE DIRECTORY_HELD = INVALID_HANDLE_VALUE;
HANDLE INPUT_DIRECTORY = INVALID_HANDLE_VALUE; // an input that is a directory

// The temporary file, and the lock that a control event takes, and keeps, to
// end the run while no temporary file is being made or kept.
constexpr char TEMPORARY_PREFIX[] = ".sqextract-";
std::string TEMPORARY_NAME;
SRWLOCK TEMPORARY_LOCK = SRWLOCK_INIT;

struct TEMPORARY_HELD {
    TEMPORARY_HELD() { AcquireSRWLockExclusive(&TEMPORARY_LOCK); }
    ~TEMPORARY_HELD() { ReleaseSRWLockExclusive(&TEMPORARY_LOCK); }
};

bool NOTE_FAILURE(DWORD error = GetLastError()) {
    LAST_ERROR = error;
    return false;
}

HANDLE HANDLE_OF(const HOST_HANDLE& file) { return reinterpret_cast<HANDLE>(file.handle); }

std::wstring WIDE(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), int(wide.size()));
    wide.resize(size_t(n));
    return wide;
}

std::string NARROW(const WCHAR* wide, int length = -1) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string text(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), n, nullptr, nullptr);
    if (length < 0 && !text.empty()) text.pop_back(); // the 0 at its end
    return text;
}

std::wstring IN_DIRECTORY(const std::string& name) { return WIDE(HOST_JOINED_PATH(DIRECTORY, name)); }

// Opens a path only to learn about it: a directory too, and a link as itself
// when `as_link`.
HANDLE OPEN_TO_LOOK(const std::wstring& path, bool as_link) {
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | (as_link ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                       nullptr);
}

bool IDENTIFY(HANDLE file, HOST_FILE_ID& id) {
    BY_HANDLE_FILE_INFORMATION facts;
    if (!GetFileInformationByHandle(file, &facts)) return NOTE_FAILURE();
    id = {facts.dwVolumeSerialNumber, uint64_t(facts.nFileIndexHigh) << 32 | facts.nFileIndexLow};
    return true;
}

bool IDENTIFY_PATH(const std::wstring& path, bool as_link, HOST_FILE_ID& id) {
    HANDLE file = OPEN_TO_LOOK(path, as_link);
    if (file == INVALID_HANDLE_VALUE) return NOTE_FAILURE();
    bool known = IDENTIFY(file, id);
    CloseHandle(file);
    return known;
}

bool IS_DIRECTORY(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION facts;
    return GetFileInformationByHandle(file, &facts) && (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MARK_FOR_REMOVAL(HANDLE file, bool removed) {
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = removed;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Renames the open file to the name in the directory, given as a full path,
// the one form of a new name that every Windows takes.
bool RENAME(HANDLE file, const std::string& name, bool replace) {
    std::wstring path = IN_DIRECTORY(name), wide(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), DWORD(wide.size()), wide.data(), nullptr);
    if (length >= wide.size()) {
        wide.resize(length);
        length = GetFullPathNameW(path.c_str(), DWORD(wide.size()), wide.data(), nullptr);
    }
    if (length == 0) return NOTE_FAILURE();
    wide.resize(length);
    std::vector<uint8_t> room(sizeof(FILE_RENAME_INFO) + wide.size() * sizeof(WCHAR));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(room.data());
    rename->ReplaceIfExists = replace;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(wide.size() * sizeof(WCHAR));
    std::copy(wide.begin(), wide.end(), rename->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, rename, DWORD(room.size())) || NOTE_FAILURE();
}

// Six letters that differ from run to run and from file to file.
void NEW_TEMPORARY_NAME() {
    static uint64_t state = uint64_t(GetCurrentProcessId()) << 32 ^ GetTickCount64();
    state = state * 6364136223846793005u + 1442695040888963407u;
    TEMPORARY_NAME = TEMPORARY_PREFIX;
    uint64_t letters = state >> 16;
    for (int i = 0; i < 6; ++i, letters /= 26) TEMPORARY_NAME += char('a' + letters % 26);
}

// The control event waits until no temporary file is being made or kept;
// one that exists then is removed by the system as the process ends.
BOOL WINAPI END_BY_CONTROL_EVENT(DWORD) {
    AcquireSRWLockExclusive(&TEMPORARY_LOCK);
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

bool HAS_WILDCARD(const std::wstring& argument) { return argument.find_first_of(L"*?") != std::wstring::npos; }

// The names that a pattern matches, with the pattern's own folder in front,
// in order; the pattern itself when it matches none.
void EXPAND(const std::wstring& pattern, std::vector<std::string>& into) {
    std::string folder = NARROW(pattern.c_str());
    size_t last = folder.size();
    while (last > 0 && !HOST_PATH_SEPARATOR(folder[last - 1])) --last;
    folder.resize(last);
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = NARROW(found.cFileName);
            if (name != "." && name != "..") names.push_back(folder + name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    if (names.empty()) names.push_back(NARROW(pattern.c_str()));
    std::sort(names.begin(), names.end());
    into.insert(into.end(), names.begin(), names.end());
}

const char* MESSAGE(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return "Permission denied";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "File exists";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "No space left on device";
    case ERROR_DIRECTORY: return "Not a directory";
    case IS_A_DIRECTORY: return "Is a directory";
    case ERROR_DIR_NOT_EMPTY: return "Directory not empty";
    case ERROR_FILENAME_EXCED_RANGE: return "File name too long";
    case ERROR_NOT_SAME_DEVICE: return "Invalid cross-device link";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return "Broken pipe";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "Cannot allocate memory";
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE: return "Input/output error";
    }
    return nullptr;
}

} // namespace

HOST_ARGUMENTS HOST_READ_ARGUMENTS(int, char**) {
    static std::vector<std::string> texts;
    static std::vector<const char*> values;
    int count = 0;
    WCHAR** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; arguments && i < count; ++i) {
        if (HAS_WILDCARD(arguments[i])) EXPAND(arguments[i], texts);
        else texts.push_back(NARROW(arguments[i]));
    }
    LocalFree(arguments);
    for (const std::string& text : texts) values.push_back(text.c_str());
    return {int(values.size()), values.data()};
}

bool HOST_PATH_SEPARATOR(char c) { return c == '/' || c == '\\' || c == ':'; }

std::string HOST_JOINED_PATH(const std::string& directory, const std::string& name) {
    bool separated = !directory.empty() && HOST_PATH_SEPARATOR(directory.back());
    return directory + (separated ? "" : "\\") + name;
}

bool HOST_NAME_MAY_HOLD(uint8_t byte) {
    for (char forbidden : std::string_view("<>\"|?*"))
        if (byte == uint8_t(forbidden)) return false;
    return true;
}

bool HOST_RESERVED_NAME(std::string_view name) { return IS_DEVICE_NAME(name); }

std::string HOST_PROBLEM() {
    if (const char* message = MESSAGE(LAST_ERROR)) return message;
    WCHAR* text = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, LAST_ERROR, 0, reinterpret_cast<WCHAR*>(&text), 0, nullptr);
    std::string problem = length ? NARROW(text, int(length)) : "error " + std::to_string(LAST_ERROR);
    LocalFree(text);
    while (!problem.empty() && (problem.back() == '.' || problem.back() == '\r' || problem.back() == '\n' ||
                                problem.back() == ' '))
        problem.pop_back();
    return problem;
}

bool HOST_OPEN_INPUT(const std::string& path, HOST_HANDLE& input) {
    if (path == "-") {
        input.handle = reinterpret_cast<intptr_t>(GetStdHandle(STD_INPUT_HANDLE));
        return true;
    }
    HANDLE file = CreateFileW(WIDE(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return NOTE_FAILURE();
    if (IS_DIRECTORY(file)) INPUT_DIRECTORY = file;
    input.handle = reinterpret_cast<intptr_t>(file);
    return true;
}

// The end of a pipe is the end of the input.
long HOST_READ(HOST_HANDLE& input, uint8_t* into, size_t room) {
    DWORD got = 0, part = room < (1u << 30) ? DWORD(room) : 1u << 30;
    if (HANDLE_OF(input) != INPUT_DIRECTORY && ReadFile(HANDLE_OF(input), into, part, &got, nullptr)) return long(got);
    if (HANDLE_OF(input) != INPUT_DIRECTORY && GetLastError() == ERROR_BROKEN_PIPE) return 0;
    NOTE_FAILURE(HANDLE_OF(input) == INPUT_DIRECTORY ? IS_A_DIRECTORY : GetLastError());
    return -1;
}

void HOST_CLOSE_INPUT(HOST_HANDLE& input) {
    if (HANDLE_OF(input) != GetStdHandle(STD_INPUT_HANDLE)) CloseHandle(HANDLE_OF(input));
    if (HANDLE_OF(input) == INPUT_DIRECTORY) INPUT_DIRECTORY = INVALID_HANDLE_VALUE;
    input.handle = -1;
}

size_t HOST_WRITE(const HOST_HANDLE& output, const void* bytes, size_t count) {
    const char* from = static_cast<const char*>(bytes);
    size_t written = 0;
    while (written < count) {
        DWORD part = count - written < (1u << 30) ? DWORD(count - written) : 1u << 30, n = 0;
        if (!WriteFile(HANDLE_OF(output), from + written, part, &n, nullptr) || n == 0) {
            NOTE_FAILURE();
            break;
        }
        written += n;
    }
    return written;
}

void HOST_WRITE_TEXT(const HOST_HANDLE& output, const std::string& text) {
    DWORD mode, put;
    if (!GetConsoleMode(HANDLE_OF(output), &mode)) {
        HOST_WRITE(output, text.data(), text.size());
        return;
    }
    std::wstring wide = WIDE(text);
    WriteConsoleW(HANDLE_OF(output), wide.data(), DWORD(wide.size()), &put, nullptr);
}

bool HOST_IDENTIFY_INPUT(const std::string& path, HOST_FILE_ID& id) {
    if (path == "-") return IDENTIFY(GetStdHandle(STD_INPUT_HANDLE), id);
    return IDENTIFY_PATH(WIDE(path), false, id);
}

bool HOST_OPEN_DIRECTORY(const std::string& path) {
    DIRECTORY = path;
    DIRECTORY_HELD = CreateFileW(WIDE(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (DIRECTORY_HELD == INVALID_HANDLE_VALUE) return NOTE_FAILURE();
    if (IS_DIRECTORY(DIRECTORY_HELD)) return true;
    HOST_CLOSE_DIRECTORY();
    return NOTE_FAILURE(ERROR_DIRECTORY);
}

void HOST_CLOSE_DIRECTORY() {
    if (DIRECTORY_HELD != INVALID_HANDLE_VALUE) CloseHandle(DIRECTORY_HELD);
    DIRECTORY_HELD = INVALID_HANDLE_VALUE;
}

// A name that cannot be looked at for another reason than its absence is
// taken.
bool HOST_NAME_TAKEN(const std::string& name) {
    if (GetFileAttributesW(IN_DIRECTORY(name).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME;
}

bool HOST_IDENTIFY_NAME(const std::string& name, HOST_FILE_ID& id) { return IDENTIFY_PATH(IN_DIRECTORY(name), true, id); }

// A process started with Ctrl-C ignored is given no Ctrl-C event.
void HOST_GUARD_SIGNALS() { SetConsoleCtrlHandler(END_BY_CONTROL_EVENT, TRUE); }

void HOST_RELEASE_SIGNALS() { SetConsoleCtrlHandler(END_BY_CONTROL_EVENT, FALSE); }

bool HOST_CREATE_TEMPORARY(HOST_HANDLE& file) {
    TEMPORARY_HELD held;
    for (int attempt = 0; attempt < 100; ++attempt) {
        NEW_TEMPORARY_NAME();
        HANDLE created = CreateFileW(IN_DIRECTORY(TEMPORARY_NAME).c_str(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                     nullptr);
        if (created == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
        if (created == INVALID_HANDLE_VALUE) return NOTE_FAILURE();
        if (!MARK_FOR_REMOVAL(created, true)) {
            NOTE_FAILURE();
            CloseHandle(created);
            DeleteFileW(IN_DIRECTORY(TEMPORARY_NAME).c_str());
            return false;
        }
        file.handle = reinterpret_cast<intptr_t>(created);
        return true;
    }
    return NOTE_FAILURE();
}

bool HOST_DATE_TEMPORARY(const HOST_HANDLE& file, const HOST_DATE& date) {
    SYSTEMTIME local = {WORD(date.year), WORD(date.month), 0, WORD(date.day), WORD(date.hour), WORD(date.minute),
                        WORD(date.second), 0};
    SYSTEMTIME universal;
    FILETIME when;
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) || !SystemTimeToFileTime(&universal, &when))
        return NOTE_FAILURE();
    return SetFileTime(HANDLE_OF(file), nullptr, nullptr, &when) || NOTE_FAILURE();
}

// A directory of the name is not replaced. A file that cannot be given its
// name is marked for removal again. The system reports a failing write at
// the write, never only at the close.
HOST_KEPT HOST_KEEP_TEMPORARY(HOST_HANDLE& file, const std::string& name, bool replace) {
    TEMPORARY_HELD held;
    HANDLE temporary = HANDLE_OF(file);
    if (replace) {
        HANDLE named = OPEN_TO_LOOK(IN_DIRECTORY(name), true);
        bool directory = named != INVALID_HANDLE_VALUE && IS_DIRECTORY(named);
        if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
        if (directory) {
            NOTE_FAILURE(IS_A_DIRECTORY);
            return HOST_KEPT::FAILED;
        }
    }
    if (!MARK_FOR_REMOVAL(temporary, false)) {
        NOTE_FAILURE();
        return HOST_KEPT::FAILED;
    }
    if (!RENAME(temporary, name, replace)) {
        MARK_FOR_REMOVAL(temporary, true);
        bool taken = LAST_ERROR == ERROR_ALREADY_EXISTS || LAST_ERROR == ERROR_FILE_EXISTS;
        return taken ? HOST_KEPT::NAME_TAKEN : HOST_KEPT::FAILED;
    }
    CloseHandle(temporary);
    file.handle = -1;
    return HOST_KEPT::KEPT;
}

// The system removes the file, which is marked for removal, as it closes.
void HOST_DISCARD_TEMPORARY(HOST_HANDLE& file) {
    TEMPORARY_HELD held;
    if (file.handle != -1) CloseHandle(HANDLE_OF(file));
    file.handle = -1;
}
