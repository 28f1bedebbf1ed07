// Painters of component borders, grid cell boxes and bitmaps with a transparent
// colour. Stateless: each restores and deletes what it selected before it returns.
// Border styles: 0 none, 1 flat, 2 raised, 3 sunken, 4 default, 5 sunken edge,
// 6 raised edge, 65 a flat border of the top and left sides.
#pragma once

#include <xeport/wingdi.h>

#include "XePlatformLib/Xe_PlatformDefs.h"

extern "C" {
// A two-point line with a pen of the style, width and colour; 0.
XE_PLATFORM_API int DrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour, int width,
                             int penStyle);
// The border of an exclusive rectangle: c1 for the flat styles, c2 to c5 the edges; 0.
XE_PLATFORM_API int DrawWindowBorder(HDC dc, const RECT* rect, int style, COLORREF c1, COLORREF c2,
                                     COLORREF c3, COLORREF c4, COLORREF c5);
// The same with a gap in the top edge for a caption at x, w pixels wide; 0.
XE_PLATFORM_API int DrawWindowBorderHide(HDC dc, const RECT* rect, int style, int x, int w,
                                         COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4,
                                         COLORREF c5);
// Cell boxes on an exclusive rectangle: box style 0 3D, 1 border, 2 flat, 3 sunken,
// 4 raised, 5 flat pushed (not hidden); a box one pixel thin is one black line.
XE_PLATFORM_API void Draw3DStyle(HDC dc, int left, int top, int right, int bottom, int boxStyle,
                                 COLORREF colour);
XE_PLATFORM_API void Draw3DStyleHide(HDC dc, int left, int top, int right, int bottom, int boxStyle,
                                     int x, int w, COLORREF colour);
// The box painters on inclusive coordinates.
XE_PLATFORM_API void Draw3DBox(HDC dc, int l, int t, int r, int b);
XE_PLATFORM_API void DrawBorderBox(HDC dc, int l, int t, int r, int b, COLORREF colour);
XE_PLATFORM_API void DrawFlatBox(HDC dc, int l, int t, int r, int b, COLORREF colour);
XE_PLATFORM_API void DrawSunkenBox(HDC dc, int l, int t, int r, int b);
XE_PLATFORM_API void DrawRaisedBox(HDC dc, int l, int t, int r, int b);
XE_PLATFORM_API void DrawFlatPushedBox(HDC dc, int l, int t, int r, int b, COLORREF colour);
XE_PLATFORM_API void Draw3DBoxHide(HDC dc, int l, int t, int r, int b, int x, int w);
XE_PLATFORM_API void DrawSunkenBoxHide(HDC dc, int l, int t, int r, int b, int x, int w);
XE_PLATFORM_API void DrawRaisedBoxHide(HDC dc, int l, int t, int r, int b, int x, int w);
XE_PLATFORM_API void DrawFlatBoxHide(HDC dc, int l, int t, int r, int b, int x, int w);
XE_PLATFORM_API void DrawBorderBoxHide(HDC dc, int l, int t, int r, int b, int x, int w,
                                       COLORREF colour);
// Copies a part of a bitmap (width or height 0: the bitmap's own) with the pixels of
// the key colour left transparent. Non-zero on success; 0 on failure with the
// thread's last error set.
XE_PLATFORM_API int DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, COLORREF key,
                                          int xSrc, int ySrc, int width, int height);
// The same, stretched from the source size (0: the bitmap's own) to the destination.
XE_PLATFORM_API void DrawStrechTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width,
                                                 int height, COLORREF key, int xSrc, int ySrc,
                                                 int srcWidth, int srcHeight);
}
