// qv_sanitizer_probe stack | signed-overflow | float-cast-overflow: see CMakeLists.txt beside it.
#include <sanitizer/common_interface_defs.h>

#include <climits>
#include <cstdio>
#include <cstring>

extern "C" {

// The runtime's name for the frame that called this one.
__attribute__((noinline)) void qv_probe_caller_name(char* out, std::size_t size) {
    __sanitizer_symbolize_pc(__builtin_return_address(0), "%f", out, size);
}

__attribute__((noinline)) int qv_probe_named_frame() {
    char name[256] = {};
    qv_probe_caller_name(name, sizeof name);
    // Keeps the call above from becoming a jump, which would leave this frame off the stack.
    std::printf("the sanitizer runtime names this frame \"%s\"\n", name);
    return std::strstr(name, "qv_probe_named_frame") != nullptr ? 0 : 1;
}

}  // extern "C"

int main(int argc, char** argv) {
    const char* kind = argc > 1 ? argv[1] : "";
    if (std::strcmp(kind, "stack") == 0) {
        if (qv_probe_named_frame() == 0) return 0;
        std::printf(
            "The sanitizer runtime cannot name functions, so suppressions by function name match nothing.\n"
            "Install llvm-symbolizer-16 (Debian package llvm-16) and point ASAN_SYMBOLIZER_PATH at it.\n");
        return 1;
    }
    volatile int big_int = INT_MAX;
    volatile double big_double = 1e10;
    int result = 0;
    if (std::strcmp(kind, "signed-overflow") == 0) {
        result = big_int + 1;
    } else if (std::strcmp(kind, "float-cast-overflow") == 0) {
        result = static_cast<int>(big_double);
    } else {
        std::printf("usage: qv_sanitizer_probe stack | signed-overflow | float-cast-overflow\n");
        return 2;
    }
    std::printf("undefined behaviour (%s) was passed over: %d\n", kind, result);
    return 1;
}
