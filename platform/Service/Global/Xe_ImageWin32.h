// Xe_ImageWin32: the bitmap of one picture. Packed bitmaps become DIB sections;
// picture files go through the picture loader, GIF files scanned first so that an
// animation (more than one image) gives no bitmap.
#pragma once

#include <xeport/globalmem.h>
#include <xeport/wingdi.h>

#include "XePlatformLib/Xe_PlatformDefs.h"

class IPicture;

class XE_PLATFORM_API Xe_ImageWin32 {
public:
    Xe_ImageWin32() : m_pPicture(nullptr), m_nPos(0) {}
    virtual ~Xe_ImageWin32();
    Xe_ImageWin32(const Xe_ImageWin32&) = delete;
    Xe_ImageWin32& operator=(const Xe_ImageWin32&) = delete;

    // kind 0 a picture file, 1 a packed bitmap; null for anything that makes none.
    virtual HBITMAP CreateBitmap(const BYTE* data, int length, int kind);
    // Deletes the handle and lets go of the picture; 0.
    virtual int DestroyBitmap(HBITMAP bitmap);

    // 1 when a picture was loaded from the block.
    int LoadPicture(HGLOBAL block, int length);

    // GIF scan; every read stays within length.
    int GetGifBlockType(const BYTE* data, int length) const;
    int GetGifSubBlockSize(const BYTE* data, int length, int start) const;
    int GetGifBlockSize(const BYTE* data, int length) const;
    int SkipGifBlock(const BYTE* data, int length);
    int FindNextGifImage(const BYTE* data, int length);

    int GetPos() const { return m_nPos; }
    void SetPos(int pos) { m_nPos = pos; }

protected:
    IPicture* m_pPicture;
    int m_nPos;
};
