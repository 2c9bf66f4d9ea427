// Leak checking off in programs that make a GL context, in sanitizer builds: Mesa keeps
// allocations until exit, partly from JIT-compiled code that no suppression can name, and the
// slow unwinding that would name the rest deadlocks inside LLVM's JIT. Our own code's leaks
// are still caught by the headless and unit test programs, which run the same code.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
