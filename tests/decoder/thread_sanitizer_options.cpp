// ThreadSanitizer's settings for the build with SQRESTORE_SANITIZE_THREAD,
// linked into every program of that build so that a run needs no
// environment: the first race or misuse of a lock aborts the process, which
// fails the test.
extern "C" const char* __tsan_default_options() { return "halt_on_error=1:abort_on_error=1:second_deadlock_stack=1"; }
