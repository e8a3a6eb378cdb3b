// NUMBER_FIELD: five characters, digits right-aligned behind blanks.
#include <gtest/gtest.h>

#include <string>

#include "services/fatal_error.h"

namespace {

struct FIELD_CASE {
    uint16_t value;
    uint16_t base;
    const char* field;
};

TEST(NumberField, RightAlignsDigitsInFiveCharacters) {
    const FIELD_CASE cases[] = {
        {0, 10, "    0"},      {1, 10, "    1"},      {1004, 10, " 1004"},    {65535, 10, "65535"},
        {0x12B, 16, "  12B"},  {0xFFFF, 16, " FFFF"}, {0, 16, "    0"},     {10, 16, "    A"},
        {10000, 10, "10000"},  {0x1000, 16, " 1000"},
    };
    for (const FIELD_CASE& c : cases) {
        // Five characters leave no place for a terminating zero, hence the length in the
        // comparison below. The largest value, 65535, fills all five in base 10 and only four,
        // FFFF, in base 16.
        char field[5];
        NUMBER_FIELD(c.value, c.base, field);
        EXPECT_EQ(std::string(field, 5), c.field) << c.value << " in base " << c.base;
    }
}

TEST(SourceName, KeepsTheLastTwoPartsOfAPath) {
    EXPECT_EQ(SOURCE_NAME("/any/checkout/restore/header.cpp"), "restore/header.cpp");
    // A path of two parts comes back whole, as does a bare file name; no directory is needed.
    EXPECT_EQ(SOURCE_NAME("restore/header.cpp"), "restore/header.cpp");
    EXPECT_EQ(SOURCE_NAME("header.cpp"), "header.cpp");
}

} // namespace
