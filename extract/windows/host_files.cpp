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

#include <sqdecode.h>

#include <algorithm>
#include <string>
#include <vector>
#include <windows.h>
#include <shellapi.h>

namespace {

// An error of this program's own, beside the system's: a name that is a
// directory where a file is wanted.
constexpr DWORD is_a_directory = 0x20000000 | 21;

constexpr char temporary_prefix[] = ".sqextract-";

// The lock that a control event takes, and keeps, to end the run while no
// temporary file is being made or kept: the threads that make and keep them
// share it, the event takes it alone. The handler of the event runs in a
// thread of its own and is given no record of the run, so the lock is the
// process's, outside its callers' records.
SRWLOCK temporary_lock = SRWLOCK_INIT;

struct temporary_held {
    temporary_held() { AcquireSRWLockShared(&temporary_lock); }
    ~temporary_held() { ReleaseSRWLockShared(&temporary_lock); }
};

bool failed(host_failure& failure, DWORD error = GetLastError()) {
    failure.code = error;
    return false;
}

HANDLE handle_of(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

intptr_t handle_value(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

bool path_separator(char c) { return c == '/' || c == '\\' || c == ':'; }

std::wstring wide_of(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), int(wide.size()));
    wide.resize(size_t(n));
    return wide;
}

std::string narrow_of(const WCHAR* wide, int length = -1) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string text(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), n, nullptr, nullptr);
    if (length < 0 && !text.empty()) text.pop_back(); // the 0 at its end
    return text;
}

std::wstring in_directory(const host_directory& directory, const std::string& name) {
    return wide_of(host_joined_path(directory.path, name));
}

// Opens a path only to learn about it: a directory too, and a link as itself
// when `as_link`.
HANDLE open_to_look(const std::wstring& path, bool as_link) {
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | (as_link ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                       nullptr);
}

bool identify(HANDLE file, host_file_id& id) {
    BY_HANDLE_FILE_INFORMATION facts;
    if (!GetFileInformationByHandle(file, &facts)) return false;
    id = {facts.dwVolumeSerialNumber, uint64_t(facts.nFileIndexHigh) << 32 | facts.nFileIndexLow};
    return true;
}

bool identify_path(const std::wstring& path, bool as_link, host_file_id& id) {
    HANDLE file = open_to_look(path, as_link);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool known = identify(file, id);
    CloseHandle(file);
    return known;
}

bool is_directory(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION facts;
    return GetFileInformationByHandle(file, &facts) && (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool mark_for_removal(HANDLE file, bool removed) {
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = removed;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Renames the open file to the name in the directory, given as a full path,
// the one form of a new name that every Windows takes.
bool rename_file(host_file& file, const std::wstring& path, bool replace) {
    std::wstring wide(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), DWORD(wide.size()), wide.data(), nullptr);
    if (length >= wide.size()) {
        wide.resize(length);
        length = GetFullPathNameW(path.c_str(), DWORD(wide.size()), wide.data(), nullptr);
    }
    if (length == 0) return failed(file.failure);
    wide.resize(length);
    std::vector<uint8_t> room(sizeof(FILE_RENAME_INFO) + wide.size() * sizeof(WCHAR));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(room.data());
    rename->ReplaceIfExists = replace;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(wide.size() * sizeof(WCHAR));
    std::copy(wide.begin(), wide.end(), rename->FileName);
    return SetFileInformationByHandle(handle_of(file.handle), FileRenameInfo, rename, DWORD(room.size())) ||
           failed(file.failure);
}

// The control event waits until no temporary file is being made or kept;
// one that exists then is removed by the system as the process ends.
BOOL WINAPI end_by_control_event(DWORD) {
    AcquireSRWLockExclusive(&temporary_lock);
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

bool has_wildcard(const std::wstring& argument) { return argument.find_first_of(L"*?") != std::wstring::npos; }

// The names that a pattern matches, with the pattern's own folder in front,
// in order; the pattern itself when it matches none.
void expand(const std::wstring& pattern, std::vector<std::string>& into) {
    std::string folder = narrow_of(pattern.c_str());
    size_t last = folder.size();
    while (last > 0 && !path_separator(folder[last - 1])) --last;
    folder.resize(last);
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = narrow_of(found.cFileName);
            if (name != "." && name != "..") names.push_back(folder + name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    if (names.empty()) names.push_back(narrow_of(pattern.c_str()));
    std::sort(names.begin(), names.end());
    into.insert(into.end(), names.begin(), names.end());
}

// The C library's words for a system error: the error numbers that the C
// library of Windows gives each system error (its _dosmaperr), told as
// POSIX's C library tells them; a few errors are told more exactly than
// that table has it (a name too long, a failing disk, a directory).
const char* message_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NO_MORE_FILES:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME: return "No such file or directory";
    case ERROR_TOO_MANY_OPEN_FILES: return "Too many open files";
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_TARGET_HANDLE:
    case ERROR_DIRECT_ACCESS_HANDLE: return "Bad file descriptor";
    case ERROR_ARENA_TRASHED:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_INVALID_BLOCK:
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_OUTOFMEMORY: return "Cannot allocate memory";
    case ERROR_BAD_ENVIRONMENT: return "Argument list too long";
    case ERROR_BAD_FORMAT: return "Exec format error";
    case ERROR_NOT_SAME_DEVICE: return "Invalid cross-device link";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "File exists";
    case ERROR_NO_PROC_SLOTS:
    case ERROR_MAX_THRDS_REACHED:
    case ERROR_NESTING_NOT_ALLOWED: return "Resource temporarily unavailable";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return "Broken pipe";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "No space left on device";
    case ERROR_WAIT_NO_CHILDREN:
    case ERROR_CHILD_NOT_COMPLETE: return "No child processes";
    case ERROR_DIR_NOT_EMPTY: return "Directory not empty";
    case ERROR_DIRECTORY: return "Not a directory";
    case is_a_directory: return "Is a directory";
    case ERROR_FILENAME_EXCED_RANGE: return "File name too long";
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return "Input/output error";
    case ERROR_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_FAIL_I24:
    case ERROR_DRIVE_LOCKED:
    case ERROR_SEEK_ON_DEVICE:
    case ERROR_NOT_LOCKED:
    case ERROR_LOCK_FAILED: return "Permission denied";
    }
    if (error >= ERROR_WRITE_PROTECT && error <= ERROR_SHARING_BUFFER_EXCEEDED) return "Permission denied";
    if (error >= ERROR_INVALID_STARTING_CODESEG && error <= ERROR_INFLOOP_IN_RELOC_CHAIN) return "Exec format error";
    return "Invalid argument";
}

// A name of its own for a temporary file: six letters that differ from run
// to run and from file to file.
std::string temporary_name(uint64_t& state) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    std::string name = temporary_prefix;
    uint64_t letters = state >> 16;
    for (int i = 0; i < 6; ++i, letters /= 26) name += char('a' + letters % 26);
    return name;
}

uint64_t first_name_state(const void* record) {
    return uint64_t(GetCurrentProcessId()) << 32 ^ GetTickCount64() ^
           uint64_t(reinterpret_cast<uintptr_t>(record)) * 0x9E3779B97F4A7C15u;
}

// Holds a directory open without sharing its removal, so that its path
// keeps naming it. A link (a reparse point) is not a directory of the run's,
// as a link opened without being followed is none on POSIX.
bool hold_directory(const std::wstring& path, host_directory& directory) {
    HANDLE held = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (held == INVALID_HANDLE_VALUE) return failed(directory.failure);
    directory.handle = handle_value(held);
    BY_HANDLE_FILE_INFORMATION facts;
    DWORD problem = ERROR_SUCCESS;
    if (!GetFileInformationByHandle(held, &facts)) problem = GetLastError();
    else if ((facts.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) !=
             FILE_ATTRIBUTE_DIRECTORY)
        problem = ERROR_DIRECTORY;
    if (problem == ERROR_SUCCESS) return true;
    host_close_directory(directory);
    return failed(directory.failure, problem);
}

host_entry_kind entry_kind(const WIN32_FIND_DATAW& found) {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return host_entry_kind::link;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return host_entry_kind::folder;
    return found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE ? host_entry_kind::other : host_entry_kind::file;
}

} // namespace

host_arguments host_read_arguments(int, char**) {
    host_arguments arguments;
    int count = 0;
    WCHAR** words = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; words && i < count; ++i) {
        if (has_wildcard(words[i])) expand(words[i], arguments.texts);
        else arguments.texts.push_back(narrow_of(words[i]));
    }
    LocalFree(words);
    for (const std::string& text : arguments.texts) arguments.values.push_back(text.c_str());
    return arguments;
}

std::string host_joined_path(const std::string& directory, const std::string& name) {
    bool separated = !directory.empty() && path_separator(directory.back());
    return directory + (separated ? "" : "\\") + name;
}

int host_name_rules() { return SQ_NAMES_WINDOWS; }

std::string host_problem(host_failure failure) { return message_of(failure.code); }

unsigned host_processors() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
}

host_file host_standard_input() { return host_file{handle_value(GetStdHandle(STD_INPUT_HANDLE)), {}}; }

host_file host_standard_output() { return host_file{handle_value(GetStdHandle(STD_OUTPUT_HANDLE)), {}}; }

host_file host_standard_error() { return host_file{handle_value(GetStdHandle(STD_ERROR_HANDLE)), {}}; }

bool host_open_input(const std::string& path, host_file& input) {
    input.directory = false;
    if (path == "-") {
        input.handle = handle_value(GetStdHandle(STD_INPUT_HANDLE));
        return true;
    }
    HANDLE file = CreateFileW(wide_of(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return failed(input.failure);
    input.directory = is_directory(file);
    input.handle = handle_value(file);
    return true;
}

// The end of a pipe is the end of the input.
long host_read(host_file& input, uint8_t* into, size_t room) {
    if (input.directory) {
        failed(input.failure, is_a_directory);
        return -1;
    }
    DWORD got = 0, part = room < (1u << 30) ? DWORD(room) : 1u << 30;
    if (ReadFile(handle_of(input.handle), into, part, &got, nullptr)) return long(got);
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    failed(input.failure);
    return -1;
}

void host_close_input(host_file& input) {
    if (handle_of(input.handle) != GetStdHandle(STD_INPUT_HANDLE)) CloseHandle(handle_of(input.handle));
    input.handle = -1;
    input.directory = false;
}

size_t host_write(host_file& output, const void* bytes, size_t count) {
    const char* from = static_cast<const char*>(bytes);
    size_t written = 0;
    while (written < count) {
        DWORD part = count - written < (1u << 30) ? DWORD(count - written) : 1u << 30, n = 0;
        if (!WriteFile(handle_of(output.handle), from + written, part, &n, nullptr) || n == 0) {
            failed(output.failure);
            break;
        }
        written += n;
    }
    return written;
}

bool host_write_text(host_file& output, const std::string& text) {
    DWORD mode, put = 0;
    if (!GetConsoleMode(handle_of(output.handle), &mode))
        return host_write(output, text.data(), text.size()) == text.size();
    std::wstring wide = wide_of(text);
    return WriteConsoleW(handle_of(output.handle), wide.data(), DWORD(wide.size()), &put, nullptr) ||
           failed(output.failure);
}

host_input_kind host_kind_of(host_file& input, uint64_t& size) {
    HANDLE file = handle_of(input.handle);
    BY_HANDLE_FILE_INFORMATION facts;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &facts))
        return host_input_kind::stream;
    size = uint64_t(facts.nFileSizeHigh) << 32 | facts.nFileSizeLow;
    return facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? host_input_kind::directory : host_input_kind::file;
}

bool host_is_terminal(const host_file& file) {
    DWORD mode;
    return GetConsoleMode(handle_of(file.handle), &mode);
}

long host_read_at(host_file& input, uint64_t offset, uint8_t* into, size_t room) {
    OVERLAPPED at = {};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD got = 0, part = room < (1u << 30) ? DWORD(room) : 1u << 30;
    if (ReadFile(handle_of(input.handle), into, part, &got, &at)) return long(got);
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    failed(input.failure);
    return -1;
}

bool host_create_spool(host_file& spool) {
    std::wstring folder(MAX_PATH + 1, L'\0');
    DWORD length = GetTempPathW(DWORD(folder.size()), folder.data());
    if (length == 0 || length > folder.size()) return failed(spool.failure);
    folder.resize(length);
    uint64_t state = first_name_state(&spool);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring path = folder + wide_of(temporary_name(state));
        HANDLE created = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (created == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
        if (created == INVALID_HANDLE_VALUE) return failed(spool.failure);
        spool.handle = handle_value(created);
        return true;
    }
    return failed(spool.failure);
}

bool host_identify_input(const std::string& path, host_file_id& id) {
    if (path == "-") return identify(GetStdHandle(STD_INPUT_HANDLE), id);
    return identify_path(wide_of(path), false, id);
}

bool host_identify_link(const std::string& path, host_file_id& id) {
    return path != "-" && identify_path(wide_of(path), true, id);
}

bool host_identify_file(const host_file& file, host_file_id& id) { return identify(handle_of(file.handle), id); }

bool host_list_folder(const std::string& path, std::vector<host_entry>& entries, host_failure& failure) {
    WIN32_FIND_DATAW found;
    std::wstring pattern = wide_of(host_joined_path(path, "*"));
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return failed(failure);
    do {
        std::string name = narrow_of(found.cFileName);
        if (name != "." && name != "..") entries.push_back({name, entry_kind(found)});
    } while (FindNextFileW(search, &found));
    DWORD error = GetLastError();
    FindClose(search);
    return error == ERROR_NO_MORE_FILES || failed(failure, error);
}

// The directory is the path itself, a link too.
bool host_open_directory(const std::string& path, host_directory& directory) {
    directory.path = path;
    HANDLE held = CreateFileW(wide_of(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (held == INVALID_HANDLE_VALUE) return failed(directory.failure);
    directory.handle = handle_value(held);
    if (is_directory(held)) return true;
    host_close_directory(directory);
    return failed(directory.failure, ERROR_DIRECTORY);
}

// Each folder on the way is made where it can be; the last says whether the
// path is a directory now.
bool host_make_directories(const std::string& path, host_failure& failure) {
    for (size_t end = 0; (end = path.find_first_of("/\\", end + 1)) != std::string::npos;) {
        std::string part = path.substr(0, end);
        if (part.back() != ':' && !path_separator(part.back())) CreateDirectoryW(wide_of(part).c_str(), nullptr);
    }
    return CreateDirectoryW(wide_of(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS ||
           failed(failure);
}

bool host_open_folder(const host_directory& parent, const std::string& name, host_directory& folder) {
    folder.path = host_joined_path(parent.path, name);
    std::wstring path = wide_of(folder.path);
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return failed(folder.failure);
    return hold_directory(path, folder);
}

void host_close_directory(host_directory& directory) {
    if (handle_of(directory.handle) != INVALID_HANDLE_VALUE) CloseHandle(handle_of(directory.handle));
    directory.handle = handle_value(INVALID_HANDLE_VALUE);
}

// A name that cannot be looked at for another reason than its absence is
// taken.
bool host_name_taken(const host_directory& directory, const std::string& name) {
    if (GetFileAttributesW(in_directory(directory, name).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME;
}

bool host_identify_name(const host_directory& directory, const std::string& name, host_file_id& id) {
    return identify_path(in_directory(directory, name), true, id);
}

// Windows keeps no actions to put back; a process started with Ctrl-C
// ignored is given no Ctrl-C event.
struct host_signal_guard::saved_actions {};

host_signal_guard::host_signal_guard() { SetConsoleCtrlHandler(end_by_control_event, TRUE); }

host_signal_guard::~host_signal_guard() { SetConsoleCtrlHandler(end_by_control_event, FALSE); }

// The letters differ between the records of one process too.
host_temporary::host_temporary() : name_state(first_name_state(this)) {}

bool host_create_temporary(const host_directory& directory, host_temporary& temporary, bool) {
    temporary_held held;
    host_failure& failure = temporary.file.failure;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.name = temporary_name(temporary.name_state);
        std::wstring path = in_directory(directory, temporary.name);
        HANDLE created = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                     nullptr);
        if (created == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
        if (created == INVALID_HANDLE_VALUE) return failed(failure);
        if (!mark_for_removal(created, true)) {
            failed(failure);
            CloseHandle(created);
            DeleteFileW(path.c_str());
            return false;
        }
        temporary.file.handle = handle_value(created);
        return true;
    }
    return failed(failure);
}

bool host_date_temporary(host_temporary& temporary, const host_date& date) {
    SYSTEMTIME local = {WORD(date.year), WORD(date.month), 0, WORD(date.day), WORD(date.hour), WORD(date.minute),
                        WORD(date.second), 0};
    SYSTEMTIME universal;
    FILETIME when;
    host_failure& failure = temporary.file.failure;
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) || !SystemTimeToFileTime(&universal, &when))
        return failed(failure);
    return SetFileTime(handle_of(temporary.file.handle), nullptr, nullptr, &when) || failed(failure);
}

// A directory of the name is not replaced. A file that cannot be given its
// name is marked for removal again. The system reports a failing write at
// the write, never only at the close.
host_kept host_keep_temporary(const host_directory& directory, host_temporary& temporary, const std::string& name,
                              bool replace) {
    temporary_held held;
    host_file& file = temporary.file;
    HANDLE handle = handle_of(file.handle);
    std::wstring path = in_directory(directory, name);
    if (replace) {
        HANDLE named = open_to_look(path, true);
        bool directory_named = named != INVALID_HANDLE_VALUE && is_directory(named);
        if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
        if (directory_named) {
            failed(file.failure, is_a_directory);
            return host_kept::failed;
        }
    }
    if (!mark_for_removal(handle, false)) {
        failed(file.failure);
        return host_kept::failed;
    }
    if (!rename_file(file, path, replace)) {
        mark_for_removal(handle, true);
        bool taken = file.failure.code == ERROR_ALREADY_EXISTS || file.failure.code == ERROR_FILE_EXISTS;
        return taken ? host_kept::name_taken : host_kept::failed;
    }
    CloseHandle(handle);
    file.handle = -1;
    return host_kept::kept;
}

// The system removes the file, which is marked for removal, as it closes.
void host_discard_temporary(const host_directory&, host_temporary& temporary) {
    temporary_held held;
    if (temporary.file.handle != -1) CloseHandle(handle_of(temporary.file.handle));
    temporary.file.handle = -1;
}
