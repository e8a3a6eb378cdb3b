// CALL_SITE: the place in the program from which a service operation was
// called. Every operation that can end the run takes one as its last argument;
// the default argument is filled in at the caller, and an operation hands its
// own site on to the operations it calls, so a report names the program's call
// of the outermost service operation.
#pragma once

struct CALL_SITE {
    const char* file;
    unsigned line;
    const char* procedure;

    static CALL_SITE HERE(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                          const char* procedure = __builtin_FUNCTION()) {
        return {file, line, procedure};
    }
};
