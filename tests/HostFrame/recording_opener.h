// A desktop opener that writes down what it was asked to open, one line a call.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <xeport/shellexec.h>

struct RecordingOpener {
    RecordingOpener() {
        dir = std::filesystem::path(getenv("XDG_RUNTIME_DIR")) / "opener";
        std::filesystem::create_directories(dir);
        log = dir / "calls.txt";
        std::filesystem::remove(log);
        const std::filesystem::path script = dir / "record.sh";
        // One append a call: openers started together must not interleave their lines.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
        chmod(script.c_str(), 0700);
        xeport::SetShellOpener(script.u16string());
    }
    ~RecordingOpener() { xeport::SetShellOpener(u""); }
    // The targets opened, sorted, once count of them arrived (openers run apart).
    std::vector<std::string> Calls(size_t count) const {
        std::vector<std::string> lines;
        for (int i = 0; i < 1000 && lines.size() < count; ++i) {
            lines.clear();
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    std::filesystem::path dir, log;
};
