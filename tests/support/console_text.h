// What the program shows, built for comparison byte for byte: the header line,
// the start line and the three-line report. The report's third line, the
// location line, names a place in the program by four numbers that only the
// build knows; the comparisons check its form and mask its numbers, and the
// location tests check that it names the place (tests/cli/location_test.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

std::string HEADER_LINE(std::string_view stored_name); // padded to 14 characters
inline const std::string START_LINE = "Tree loaded sucessfully. Un-squeezing begins...\r\n";

// A location line with its four fields masked.
inline const std::string MASKED_LOCATION = "PC =*****:*****, FP =*****, SP =*****\r\n";

// "? Error: " message, "  Error Code" and the code's field, the masked location line.
std::string REPORT(std::string_view message, uint16_t code);
// The file-error message: class text, " error in file ", name.
std::string FILE_ERROR(std::string_view class_text, std::string_view name);
// The report of that file error.
std::string FILE_REPORT(std::string_view class_text, std::string_view name, uint16_t code);

// The console text with the four fields of its last line replaced by "*****",
// when that line is a well-formed location line: "PC =", ":", ", FP =" and
// ", SP =" each followed by a hexadecimal number right-aligned in five
// characters. Any other text is given back as it is, so it shows as a
// difference.
std::string MASK_LOCATION(const std::string& console);
// The last line of the console text when it is a well-formed location line,
// else an empty text.
std::string LOCATION_LINE(const std::string& console);
