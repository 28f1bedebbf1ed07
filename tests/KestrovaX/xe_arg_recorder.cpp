// A program that writes down the arguments it was started with, one a line, into the
// file $XE_ARG_RECORD, then makes "<file>.done" to say it finished.
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const char* file = std::getenv("XE_ARG_RECORD");
    if (!file) return 2;
    {
        std::ofstream out(file);
        for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
    }
    std::ofstream(std::string(file) + ".done") << "1";
    return 0;
}
