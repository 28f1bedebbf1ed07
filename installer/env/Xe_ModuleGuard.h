// The module-snapshot guard: a module snapshot of another process can block, so one
// thread takes them and the asker waits for it at most 3000 ms. A thread that does not
// answer in time is left to end on its own (its late answer is dropped) and a new one
// serves later requests; the name of the process that hung joins the skip list, whose
// processes are not asked again while the module is loaded.
#pragma once

#include <string>
#include <vector>

#include "xeport/tlhelp32.h"

#define XE_GUARD_WAIT 3000

enum class Xe_GuardAnswer { Taken, Failed, TimedOut };

// The modules of the process, or why there are none.
Xe_GuardAnswer XeGuardModules(DWORD processId, std::vector<MODULEENTRY32>& modules);

// The skip list, by the process's executable path.
bool XeGuardSkips(const std::string& exe);
void XeGuardSkip(const std::string& exe);

// Stops the guard's thread (waiting at most 3000 ms); for the end of the module.
void XeGuardStop();
