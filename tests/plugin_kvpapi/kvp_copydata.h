// A copy-data block as the migration-list tests compare it: "<data word> <size> <hex
// of the bytes>".
#pragma once

#include <string>

#include <xeport/winmsg.h>

inline std::string KvpHex(const unsigned char* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

inline std::string KvpCopyDataText(const COPYDATASTRUCT* cds) {
    return std::to_string((unsigned long)cds->dwData) + " " + std::to_string(cds->cbData) + " " +
           KvpHex((const unsigned char*)cds->lpData, cds->cbData);
}
