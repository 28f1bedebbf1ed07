// A program ExecProcEx starts: writes the arguments it was given, argv[0] first, one
// a line, to the file named by ARGECHO_OUT (whole, under a temporary name first).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* out = std::getenv("ARGECHO_OUT");
    if (!out || !*out) return 2;
    const std::string part = std::string(out) + ".part";
    FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) return 3;
    for (int i = 0; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    if (std::fclose(f) != 0) return 3;
    return std::rename(part.c_str(), out) == 0 ? 0 : 3;
}
