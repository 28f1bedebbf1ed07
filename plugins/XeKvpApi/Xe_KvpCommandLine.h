// How ExecProcEx turns a script's program and argument line into a process: the
// command line a Windows program would be given, the program found by name, and
// the argument vector the child is started with (never through a shell).
#pragma once

#include <string>
#include <vector>

namespace xekvp {

// The part of a program text after its last "\" or "/" (the whole text without one).
std::u16string ProgramFileName(const std::u16string& program);

// The command line for a program and an argument line: the argument line as given
// when it already holds the program's file name (without regard to case) followed
// by a blank, by a quote (double or single) and a blank, by a closing quote that
// ends the line, or by the end of the line; otherwise a double quote, the program,
// a double quote, a blank and the argument line.
std::u16string CommandLineFor(const std::u16string& program, const std::u16string& argLine);

// The head of a command line as a Windows program reads its own name: up to the
// next double quote when the line starts with one, else up to the first blank or
// tab; rest is what follows (its leading blanks kept). The line ends at a NUL.
void SplitProgramName(const std::u16string& line, std::u16string& name, std::u16string& rest);

// What the child is started with: its argv[0] (the name the command line gives)
// and the arguments after it.
struct Launch {
    std::u16string name;
    std::vector<std::u16string> args;
};
Launch LaunchFor(const std::u16string& commandLine);

// Where the environment and the file system are asked, so tests and the fuzz
// target can stand in for them.
struct Places {
    std::u16string path;    // the PATH variable's value
    std::u16string current; // the current folder
    bool (*isProgram)(const std::u16string& file) = nullptr; // a file that can run
};
// The places of this process: PATH, the current folder, and a regular file with
// execute permission.
Places ProcessPlaces();

// The file to run. "\" is read as "/". A name with neither is looked for in each
// folder of PATH (split at ":", empty entries skipped), then in the current folder,
// the first program found winning; a relative path is taken from the current
// folder. Empty when nothing runnable was found.
std::u16string FindProgram(const std::u16string& program, const Places& places);

} // namespace xekvp
