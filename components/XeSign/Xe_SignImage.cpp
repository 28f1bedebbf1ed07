// The signature pad's imaging kit: BMP bytes read through the layer's picture reader,
// gray by luminance, and the layer's GIF and JPEG encoders, written through the class
// library's replacing file writer.
#include "components/XeSign/Xe_SignImage.h"

#include <xeport/imagecodec.h>
#include <xeport/wingdi.h>

#include <climits>
#include <unordered_map>

#include "XeClassLib/Xe_File.h"
#include "components/XeSign/Xe_SignSettings.h"

// Decodes one BMP into 0x00RRGGBB pixels when constructed, and Save later encodes those pixels as
// a GIF or JPEG file. A constructor that fails leaves the width at 0, so IsValid stays false and
// GrayScale and Save refuse. GrayScale is optional but has to come before Save, because it
// rewrites the pixels in place and sets the flag that makes EncodeJpeg write one component.
// Failures pass through Fail, whose text GetLastError gives until a later success clears it.
Xe_SignImage::Xe_SignImage(const BYTE* data, size_t size, int format) {
    if (format != FORMAT_BMP || !data || xeport::ImageFileKind(data, size) != 3) {
        Fail("The picture is not a BMP file.");
        return;
    }
    HBITMAP picture = xeport::DecodeImageFile(data, size);
    BITMAP bm{};
    if (!picture || !GetObjectW(picture, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
        if (picture) DeleteObject(picture);
        Fail("The BMP file cannot be read.");
        return;
    }
    const int width = bm.bmWidth, height = bm.bmHeight;
    std::vector<uint32_t> pixels((size_t)width * (size_t)height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks GetDIBits for top-down rows, the order m_pixels keeps.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, picture, 0, (UINT)height, pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(picture);
    if (rows != height) {
        Fail("The BMP file cannot be read.");
        return;
    }
    // The fourth byte of a 32-bit BI_RGB pixel carries no colour. It is cleared so that equal
    // colours also compare equal in the GIF palette lookup.
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    m_pixels = std::move(pixels);
    m_width = width;
    m_height = height;
}

// Gives false in every case, so that a caller can record the text and return in one statement.
bool Xe_SignImage::Fail(const char* text) {
    m_error = text;
    return false;
}

bool Xe_SignImage::GrayScale() {
    if (!IsValid()) return Fail("There is no picture.");
    for (uint32_t& p : m_pixels) {
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // The weights add up to 1000 and the 500 rounds to nearest: pure red gives (255 * 299 +
        // 500) / 1000 = 76, and white stays 255.
        const uint32_t y = (r * 299 + g * 587 + b * 114 + 500) / 1000;
        p = (y << 16) | (y << 8) | y;
    }
    m_gray = true;
    m_error.clear();
    return true;
}

bool Xe_SignImage::EncodeGif(std::vector<BYTE>& out) {
    // A palette of the picture's own colours: a signature has two.
    std::vector<RGBQUAD> palette;
    std::unordered_map<uint32_t, BYTE> index;
    std::vector<BYTE> indices(m_pixels.size());
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        const uint32_t p = m_pixels[i];
        auto it = index.find(p);
        if (it == index.end()) {
            // Tested before a colour is added, so the 257th distinct colour fails and an index
            // never passes 255, the most a BYTE holds.
            if (palette.size() == 256) return Fail("GIF holds at most 256 colours.");
            it = index.emplace(p, (BYTE)palette.size()).first;
            palette.push_back(
                RGBQUAD{(BYTE)(p & 0xFF), (BYTE)((p >> 8) & 0xFF), (BYTE)((p >> 16) & 0xFF), 0});
        }
        indices[i] = it->second;
    }
    if (!xeport::EncodeGif(indices.data(), m_width, m_height, (size_t)m_width, palette.data(),
                           (int)palette.size(), out))
        return Fail("The GIF coder failed.");
    return true;
}

bool Xe_SignImage::EncodeJpeg(std::vector<BYTE>& out) {
    const int components = m_gray ? 1 : 3;
    std::vector<BYTE> samples(m_pixels.size() * (size_t)components);
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        const uint32_t p = m_pixels[i];
        if (m_gray) {
            // After GrayScale the three channels are equal, so the lowest byte is the whole
            // sample.
            samples[i] = (BYTE)(p & 0xFF);
            continue;
        }
        samples[i * 3] = (BYTE)((p >> 16) & 0xFF);
        samples[i * 3 + 1] = (BYTE)((p >> 8) & 0xFF);
        samples[i * 3 + 2] = (BYTE)(p & 0xFF);
    }
    if (!xeport::EncodeJpeg(samples.data(), m_width, m_height, (size_t)m_width * components,
                            components, Xe_SignSettings::Get().GetJpegQuality(), out))
        return Fail("The JPEG coder failed.");
    return true;
}

bool Xe_SignImage::Save(const WCHAR* path, int format) {
    if (!IsValid()) return Fail("There is no picture.");
    std::vector<BYTE> file;
    if (format == FORMAT_GIF) {
        if (!EncodeGif(file)) return false;
    } else if (format == FORMAT_JPG) {
        if (!EncodeJpeg(file)) return false;
    } else {
        return Fail("The kit saves GIF and JPEG files only.");
    }
    // The file writer takes and returns its length as an int, so a larger size could not be passed
    // on.
    if (file.size() > (size_t)INT_MAX) return Fail("The picture is too large to save.");
    // A count other than the full size is a failure too, not only an error result.
    if (!path || !*path ||
        Xe_File::WriteFile(path, (const char*)file.data(), (int)file.size()) != (int)file.size())
        return Fail("The file cannot be written.");
    m_error.clear();
    return true;
}
