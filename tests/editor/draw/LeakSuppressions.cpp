// fontconfig loses a few bytes once per process while it parses its configuration files
// (inside FcInitLoadConfigAndFonts). LeakSanitizer's quick stacks stop at the library's first
// frame, so the library as a whole is named here. Our own use of fontconfig (patterns made and
// destroyed inside one function) shows no leak with full stacks (fast_unwind_on_malloc=0).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
