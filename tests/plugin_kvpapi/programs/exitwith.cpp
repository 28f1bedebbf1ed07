// A program ExecProcEx starts: ends with the exit code its first argument names.
#include <cstdlib>

int main(int argc, char** argv) {
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
