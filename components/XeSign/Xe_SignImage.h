// Xe_SignImage: the signature pad's imaging kit. It reads a picture from the bytes of a
// BMP file held in memory, turns it into 8-bit gray and saves it as a JPEG or GIF
// file; what went wrong last is kept as an 8-bit text. Nothing outside the pad uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_WString.h"

class Xe_SignImage {
public:
    // Format codes of the kit.
    enum : int { FORMAT_BMP = 1, FORMAT_GIF = 2, FORMAT_JPG = 3 };

    // The picture of a file of the format in size bytes; only BMP files are read.
    Xe_SignImage(const BYTE* data, size_t size, int format);
    Xe_SignImage(const Xe_SignImage&) = delete;
    Xe_SignImage& operator=(const Xe_SignImage&) = delete;

    // True once a picture was read.
    bool IsValid() const { return m_width > 0; }
    // Every pixel to its luminance, kept as 8-bit gray; false without a picture.
    bool GrayScale();
    // Writes the picture to the path as a file of the format (GIF or JPEG; a JPEG of a
    // gray picture has one component, at the quality of the pad's settings). The file
    // is replaced only by a whole new one. True when written.
    bool Save(const WCHAR* path, int format);
    // What went wrong last, in 8-bit text; empty when nothing did.
    const char* GetLastError() const { return m_error.c_str(); }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsGray() const { return m_gray; }

private:
    bool Fail(const char* text);
    bool EncodeGif(std::vector<BYTE>& out);
    bool EncodeJpeg(std::vector<BYTE>& out);

    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels; // 0x00RRGGBB, rows top-down
    bool m_gray = false;
    std::string m_error;
};
