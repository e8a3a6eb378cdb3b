/* restore_file.c -- restores one squeezed file with libsqdecode.
 *
 *     restore_file SQUEEZED RESTORED
 *
 * reads SQUEEZED in pieces, writes its original bytes into RESTORED and
 * prints the name stored in it, made safe as a file name. Exit status 0 when
 * every byte was restored and they match the stored checksum; else 1, with
 * the reason on standard error.
 *
 * Built against an installed libsqdecode, with pkg-config:
 *     cc -std=c99 -o restore_file restore_file.c $(pkg-config --cflags --libs sqdecode)
 * or with CMake and the CMakeLists.txt beside this file:
 *     cmake -S . -B build -DCMAKE_PREFIX_PATH=PREFIX && cmake --build build
 */
#include <stdio.h>

#include <sqdecode.h>

/* Restores `from` into `to` a piece at a time: NULL when every byte was
 * restored and they match the stored checksum, else what went wrong. */
static const char *restore(sq_decoder *decoder, FILE *from, FILE *to) {
    unsigned char in[16384], out[65536];
    size_t length = 0, at = 0;
    sq_status status = SQ_NEED_INPUT;
    while (status == SQ_NEED_INPUT || status == SQ_NEED_ROOM) {
        if (status == SQ_NEED_INPUT) { /* every byte at hand was taken */
            length = fread(in, 1, sizeof in, from);
            at = 0;
            if (ferror(from)) return "read error";
            if (length == 0) {
                status = sq_finish(decoder);
                break;
            }
        }
        size_t used, given;
        status = sq_decode(decoder, in + at, length - at, &used, out, sizeof out, &given);
        at += used;
        if (fwrite(out, 1, given, to) != given) return "write error";
    }
    if (status != SQ_END) return sq_status_text(status);
    return sq_checksum_ok(decoder) ? NULL : "the restored bytes do not match the stored checksum";
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: restore_file SQUEEZED RESTORED\n");
        return 1;
    }
    FILE *from = fopen(argv[1], "rb"), *to = from ? fopen(argv[2], "wb") : NULL;
    sq_decoder *decoder = sq_decoder_new();
    if (!from || !to || !decoder) {
        perror(!from ? argv[1] : !to ? argv[2] : "sq_decoder_new");
        return 1;
    }
    const char *failure = restore(decoder, from, to);
    if (fclose(to) != 0 && !failure) failure = "write error";
    fclose(from);

    char name[SQ_SAFE_NAME_MAX];
    sq_safe_name(decoder, argv[1], SQ_NAMES_POSIX, 0, name, sizeof name);
    printf("%s: stored name %s\n", argv[1], name);
    if (failure) fprintf(stderr, "restore_file: %s: %s\n", argv[1], failure);
    sq_decoder_free(decoder);
    return failure ? 1 : 0;
}
