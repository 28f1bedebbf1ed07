// GIF data built block by block for the picture painter's tests, fuzz corpus and
// benchmark: a logical screen over a four-colour global table, and frames cut from
// files the layer's encoder writes, placed and preceded by the extensions a test asks.
#pragma once

#include <xeport/imagecodec.h>

#include <cstring>
#include <string>
#include <vector>

namespace picturetest {

// The table's colours: 0 red, 1 green, 2 blue, 3 white.
inline const RGBQUAD kPalette[4] = {
    {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
inline const COLORREF kColours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};

class GifBuilder {
public:
    GifBuilder(int width, int height, const char* version = "GIF89a", int background = 3) {
        bytes.assign(version, version + 6);
        Word(width);
        Word(height);
        bytes.push_back(0x81); // global table of 4 entries
        bytes.push_back((BYTE)background);
        bytes.push_back(0);
        for (const RGBQUAD& q : kPalette) bytes.insert(bytes.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
    }
    GifBuilder& Control(int delay, int disposal = 0, int transparent = -1) {
        bytes.insert(bytes.end(), {0x21, 0xF9, 4,
                                   (BYTE)((disposal << 2) | (transparent >= 0 ? 1 : 0))});
        Word(delay);
        bytes.push_back((BYTE)(transparent >= 0 ? transparent : 0));
        bytes.push_back(0);
        return *this;
    }
    GifBuilder& Repeat(int count) {
        bytes.insert(bytes.end(), {0x21, 0xFF, 11});
        const char* id = "NETSCAPE2.0";
        bytes.insert(bytes.end(), id, id + 11);
        bytes.insert(bytes.end(), {3, 1});
        Word(count);
        bytes.push_back(0);
        return *this;
    }
    GifBuilder& Comment(const std::string& text) {
        bytes.insert(bytes.end(), {0x21, 0xFE, (BYTE)text.size()});
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }
    // A frame of one colour index, or of the given indices (width × height).
    GifBuilder& Image(int left, int top, int width, int height, int index,
                      const std::vector<BYTE>& pixels = {}) {
        std::vector<BYTE> indices =
            pixels.empty() ? std::vector<BYTE>((size_t)width * height, (BYTE)index) : pixels;
        std::vector<BYTE> file;
        xeport::EncodeGif(indices.data(), width, height, (size_t)width, kPalette, 4, file);
        // The encoder's file: header, screen, the same 4-entry table, the image, trailer.
        std::vector<BYTE> image(file.begin() + 13 + 12, file.end() - 1);
        image[1] = (BYTE)left;
        image[2] = (BYTE)(left >> 8);
        image[3] = (BYTE)top;
        image[4] = (BYTE)(top >> 8);
        bytes.insert(bytes.end(), image.begin(), image.end());
        return *this;
    }
    std::vector<BYTE> Done() {
        std::vector<BYTE> out = bytes;
        out.push_back(0x3B);
        return out;
    }
    std::vector<BYTE> bytes;

private:
    void Word(int v) { bytes.insert(bytes.end(), {(BYTE)v, (BYTE)(v >> 8)}); }
};

// Three 4 × 4 frames on an 8 × 4 screen: red at (0, 0), green at (4, 0), blue at (0, 0).
inline std::vector<BYTE> ThreeFrames(int delay = 10, int repeat = -1) {
    GifBuilder g(8, 4);
    if (repeat >= 0) g.Repeat(repeat);
    g.Control(delay).Image(0, 0, 4, 4, 0);
    g.Control(delay).Image(4, 0, 4, 4, 1);
    g.Control(delay).Image(0, 0, 4, 4, 2);
    return g.Done();
}

} // namespace picturetest
