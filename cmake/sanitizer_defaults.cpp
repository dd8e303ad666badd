// The sanitizer runtimes read these before main, so a test binary, its discovery at build time
// and the local run report alike however they are started.

extern "C" {

// The leak check's own record of dynamic TLS blocks, kept by intercepting __tls_get_addr, can
// hold a garbage block in this runtime, and its tracer then dies at exit before any report; without
// it, plug-ins' dynamic TLS goes unscanned, which can only add reports, never hide one.
const char* __asan_default_options() {
  return "detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1:"
         "intercept_tls_get_addr=0";
}

const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}

// Our own leaks still count. TDLib keeps per-thread buffers that its threads never free at exit;
// the audio backend under Qt Multimedia keeps its PulseAudio context for the whole process, and
// the SRT library its video decoder loads keeps its global state from its first use; GLib
// allocates once in its own library constructor (matched by its allocator, which our code never
// calls, rather than by the library, whose event loop runs all of ours).
const char* __lsan_default_suppressions() {
  return "leak:libtdjson.so\n"
         "leak:libpulse.so\n"
         "leak:libsrt-gnutls.so\n"
         "leak:g_malloc\n";
}

}  // extern "C"
