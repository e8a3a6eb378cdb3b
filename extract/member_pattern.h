// The patterns of -m: shell wildcards matched against a member's name in
// the library's directory (NAME.EXT), letters in any case. "*" stands for
// any bytes, "?" for one byte, "[...]" for one of a set ("[A-C]" a range,
// "[!...]" or "[^...]" any byte not in it); every other byte for itself.
#pragma once
#include <string>
#include <string_view>
#include <vector>

bool pattern_matches(std::string_view pattern, std::string_view name);

// Whether a member of that name is one of the run's: every member when no
// pattern is given, else one that some pattern matches.
bool member_chosen(const std::vector<std::string>& patterns, std::string_view name);
