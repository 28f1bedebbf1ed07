// Stands in for the updater program: writes the path it was started as and its
// arguments, one a line, to the file XE_FAKE_UPDATER_OUT names, through a temporary
// file and a rename so that a reader never sees half of it.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* out = std::getenv("XE_FAKE_UPDATER_OUT");
    if (!out) return 2;
    const std::string part = std::string(out) + ".part";
    FILE* file = std::fopen(part.c_str(), "w");
    if (!file) return 3;
    for (int i = 0; i < argc; ++i) std::fprintf(file, "%s\n", argv[i]);
    if (std::fclose(file) != 0) return 4;
    return std::rename(part.c_str(), out) == 0 ? 0 : 5;
}
