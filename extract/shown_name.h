// A name as sqextract shows it in messages, in -v lines and in the rows of
// -l: each control byte (0x00-0x1F, 0x7F) as \xHH in lower case, so that a
// name can neither move the terminal's cursor, retitle its window nor hide
// what follows; every other byte, UTF-8 included, as it stands.
#pragma once
#include <string>
#include <string_view>

std::string shown_name(std::string_view name);
