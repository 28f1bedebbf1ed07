// Registration of the installer control and of the launch-file association.
#pragma once

#include <xeport/windef.h>

#include <string>

// The module's own path ("KvInstlr331" by name), else the program's.
std::string XeKvInstallerModulePath();
// The path of the module whose handle that is (the class's server).
std::string XeKvInstallerOwnPath(HINSTANCE module);
// The updater beside the module: its folder and "KvRododer331".
std::string XeKvInstallerUpdaterPath(const std::string& modulePath);
// ".klf2" and its document class opened by the updater, plus the desktop entry and
// MIME type of *.klf and *.klf2; what cannot be written is skipped.
void XeRegisterLaunchFiles(const std::string& updater);
// The class rows (the class key deleted and written anew); false on a failing write.
bool XeRegisterInstallerClass(const std::string& modulePath);
// The class key and both ProgIDs go; the association stays.
void XeUnregisterInstallerClass();
