// The sanitizers' settings for the sanitizer and fuzzing builds, linked into
// every program of those builds so that a run needs no environment: the first
// finding aborts the process, and leaks are looked for at a normal exit.
extern "C" const char* __asan_default_options() {
    return "abort_on_error=1:halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:"
           "strict_string_checks=1:check_initialization_order=1:strict_init_order=1";
}

extern "C" const char* __ubsan_default_options() { return "abort_on_error=1:halt_on_error=1:print_stacktrace=1"; }
