// What the program shows, built for comparison byte for byte: the header line,
// the start line and the three-line report. The report's location line names
// a call in the restorer's source; the call is found by its text, so the
// expectation follows the source when lines move. The stack field, a depth
// that only the build knows, is masked in both texts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

std::string HEADER_LINE(std::string_view stored_name); // padded to 14 characters
inline const std::string START_LINE = "Tree loaded sucessfully. Un-squeezing begins...\r\n";

// The call named by a report: a source file of the restorer, the procedure
// that makes the call, and text that stands on exactly one line of the file.
struct SITE {
    const char* file;
    const char* procedure;
    const char* call;
};

extern const SITE READ_BYTE_SITE;
extern const SITE OPEN_INPUT_SITE;
extern const SITE OPEN_OUTPUT_SITE;
extern const SITE MAGIC_SITE;
extern const SITE TREE_SIZE_SITE;
extern const SITE TREE_CHILD_SITE;
extern const SITE WRITE_BYTE_SITE;
extern const SITE END_RUN_SITE;
extern const SITE IN_FILE_PROMPT_SITE;
extern const SITE IN_FILE_NAME_SITE;
extern const SITE OUT_FILE_PROMPT_SITE;
extern const SITE OUT_FILE_NAME_SITE;

// "? Error: " message, "  Error Code" and the code's field, the location line.
std::string REPORT(std::string_view message, uint16_t code, const SITE& site);
// The file-error message: class text, " error in file ", name.
std::string FILE_ERROR(std::string_view class_text, std::string_view name);

// The console text with the stack field of a location line replaced by
// "*****", once that field is seen to be a well-formed hexadecimal field.
std::string MASK_STACK_FIELD(const std::string& console);
