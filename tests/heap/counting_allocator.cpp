// The counting allocator over the C library's own allocator. Nothing here
// allocates, so the counts hold only what the code under test takes. The
// blocks taken while counting are remembered (a few are expected) so that
// giving back one of them counts, and giving back an older block does not.
#include "tests/heap/counting_allocator.h"

#include <cerrno>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

constexpr int BLOCKS_REMEMBERED = 64;

bool COUNTING = false;
bool REFUSING = false;
HEAP_USE USE;
void* TAKEN[BLOCKS_REMEMBERED];

void NOTE_TAKEN(void* block, size_t size) {
    if (!COUNTING || !block) return;
    if (USE.blocks_taken < BLOCKS_REMEMBERED) TAKEN[USE.blocks_taken] = block;
    ++USE.blocks_taken;
    USE.bytes_taken += size;
}

void NOTE_GIVEN_BACK(void* block) {
    if (!COUNTING || !block) return;
    for (int i = 0; i < USE.blocks_taken && i < BLOCKS_REMEMBERED; ++i)
        if (TAKEN[i] == block) {
            TAKEN[i] = nullptr;
            ++USE.blocks_given_back;
        }
}

} // namespace

void START_COUNTING() {
    USE = {};
    COUNTING = true;
}

HEAP_USE STOP_COUNTING() {
    COUNTING = false;
    REFUSING = false;
    return USE;
}

void REFUSE_BLOCKS() { REFUSING = true; }

extern "C" {

void* malloc(size_t size) {
    if (COUNTING && REFUSING) {
        errno = ENOMEM;
        return nullptr;
    }
    void* block = __libc_malloc(size);
    NOTE_TAKEN(block, size);
    return block;
}

void* calloc(size_t count, size_t size) {
    void* block = __libc_calloc(count, size);
    NOTE_TAKEN(block, count * size);
    return block;
}

void* realloc(void* old, size_t size) {
    NOTE_GIVEN_BACK(old);
    void* block = __libc_realloc(old, size);
    NOTE_TAKEN(block, size);
    return block;
}

void free(void* block) {
    NOTE_GIVEN_BACK(block);
    __libc_free(block);
}

void* memalign(size_t alignment, size_t size) {
    void* block = __libc_memalign(alignment, size);
    NOTE_TAKEN(block, size);
    return block;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, size_t alignment, size_t size) {
    void* block = memalign(alignment, size);
    if (!block) return ENOMEM;
    *result = block;
    return 0;
}

} // extern "C"
