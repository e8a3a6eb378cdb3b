// The data that tests/decoder/check_constant_data.sh must tell apart, one
// kind to a build of this file (DATA_FIXTURE_KIND): constants that it lets
// through, and the writable variables that it must find.
#include <cstddef>

#define DATA_FIXTURE_CONSTANTS 1
#define DATA_FIXTURE_STATIC_LOCAL 2
#define DATA_FIXTURE_GLOBAL 3
#define DATA_FIXTURE_ZEROED_GLOBAL 4
#define DATA_FIXTURE_THREAD_LOCAL 5

#if DATA_FIXTURE_KIND == DATA_FIXTURE_CONSTANTS
// A table of pointers, which position-independent code keeps in
// .data.rel.ro, and a table of numbers in .rodata.
const char* fixture_name(size_t i) {
    static const char* const names[] = {"CON", "PRN", "AUX", "NUL"};
    return names[i % 4];
}
extern const int fixture_days[] = {31, 28, 31, 30};
#elif DATA_FIXTURE_KIND == DATA_FIXTURE_STATIC_LOCAL
int fixture_next() {
    static int calls;
    return ++calls;
}
#elif DATA_FIXTURE_KIND == DATA_FIXTURE_GLOBAL
int fixture_counter = 1;
#elif DATA_FIXTURE_KIND == DATA_FIXTURE_ZEROED_GLOBAL
namespace {
int counter;
}
int fixture_count() { return ++counter; }
#elif DATA_FIXTURE_KIND == DATA_FIXTURE_THREAD_LOCAL
int fixture_depth() {
    thread_local int depth;
    return ++depth;
}
#endif
