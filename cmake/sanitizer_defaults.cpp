// The sanitizer runtimes read these before main, so a test binary, its discovery at build time
// and the local run report alike however they are started.

extern "C" {

const char* __asan_default_options() {
  return "detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1";
}

const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}

// TDLib keeps per-thread buffers that its threads never free at exit; our own leaks still count.
const char* __lsan_default_suppressions() {
  return "leak:libtdjson.so\n";
}

}  // extern "C"
