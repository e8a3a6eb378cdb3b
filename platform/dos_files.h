// Disk files of the host in the shape of the DOS file-control-block services:
// open, create, random read and write of one record, set the length, close.
// A control block names a file in the current directory; there are no drives.
#pragma once
#include <cstdint>

struct DOS_FCB {
    uint8_t drive;          // 0 = the default drive (the current directory)
    char name[8];           // base name, padded with blanks, case as given
    char extension[3];      // extension, padded with blanks
    uint16_t record_size;   // bytes of one record for random read and write
    uint32_t file_size;     // size of the file: an output's as far as it is known to have
                            // reached the disk, an input's as its last read found it
    uint32_t random_record; // record number of the next random read or write
    bool host_open;         // host_descriptor holds the open host file
    int host_descriptor;
    uint8_t host_chunk;     // 1 + the index of the file's chunk (platform/file_chunks.h), 0 for none
};

// Results of the random read, as DOS gives them, and the host's failure to
// read (an I/O error, not the end of the file).
constexpr uint8_t DOS_READ_FULL = 0;
constexpr uint8_t DOS_READ_NO_DATA = 1;
constexpr uint8_t DOS_READ_PARTIAL = 3;
constexpr uint8_t DOS_READ_FAILED = 4;
// Result of open, create and close that finds no file or cannot make one.
constexpr uint8_t DOS_FAILED = 0xFF;

uint8_t DOS_OPEN_FILE(DOS_FCB& fcb);
// Opens the file for writing, creating it empty when it does not exist. An
// existing file keeps its bytes until its length is set: DOS_SET_FILE_LENGTH
// at record 0 empties it.
uint8_t DOS_CREATE_FILE(DOS_FCB& fcb);
// True when the file that fcb names (as create would take it) is the host file
// that open_file has open.
bool DOS_NAMES_OPEN_FILE(const DOS_FCB& fcb, const DOS_FCB& open_file);
void DOS_SET_TRANSFER_ADDRESS(uint8_t* area);
uint8_t DOS_RANDOM_READ(DOS_FCB& fcb);
uint8_t DOS_RANDOM_WRITE(DOS_FCB& fcb);
// The random block write of zero records: the file's length becomes
// random_record * record_size. 0 on success.
uint8_t DOS_SET_FILE_LENGTH(DOS_FCB& fcb);
uint8_t DOS_CLOSE_FILE(DOS_FCB& fcb);
