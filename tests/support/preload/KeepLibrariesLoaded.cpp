// Preloaded into every process of a sanitizer test run: libraries are never
// unloaded, so the leak report at exit can still name the library that made
// an allocation (an unloaded one shows as "<unknown module>" and cannot be
// told apart from our own code).
extern "C" int dlclose(void*) {
    return 0;
}
