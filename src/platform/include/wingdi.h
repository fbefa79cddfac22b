// gdi32: device contexts, fonts with the stand-in's deterministic metrics, brushes, pens,
// bitmaps with real pixel buffers, and text measurement.
#pragma once

#include "wsi/types.h"

// Declares the drawing interface, in which work goes through a device context that holds the
// current font, brush, pen, bitmap, colours and origin. A caller creates an object, puts it in
// place with SelectObject, draws or measures, selects the earlier object back, and then deletes
// its own. Text is measured with the font selected at that moment, so selection has to come before
// measuring.
typedef DWORD COLORREF;
typedef DWORD* LPCOLORREF;
// Red sits in the lowest byte: RGB(0x12, 0x34, 0x56) gives 0x00563412. The BYTE casts cut larger
// values, so 256 becomes 0 and does not spill into the next colour.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
// The WORD cast drops blue before the shift: 0x00563412 becomes 0x3412, then 0x34.
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))
#define CLR_INVALID 0xFFFFFFFF
// Same value as CLR_INVALID, so a stored "no colour" and a failed colour call look alike.
#define CLR_NONE 0xFFFFFFFF
#define CLR_DEFAULT 0xFF000000

typedef struct HDC__* HDC;
// A plain pointer type: the typed handles convert to it implicitly, but a result of SelectObject
// needs a cast to go back into an HFONT or HBRUSH.
typedef void* HGDIOBJ;
typedef struct HBRUSH__* HBRUSH;
typedef struct HFONT__* HFONT;
typedef struct HBITMAP__* HBITMAP;
typedef struct HPEN__* HPEN;
typedef struct HRGN__* HRGN;
typedef struct HPALETTE__* HPALETTE;
typedef struct HICON__* HICON;
typedef HICON HCURSOR;

typedef struct tagRECT {
    LONG left;
    LONG top;
    // Right and bottom lie just outside the area: {10, 20, 110, 50} is 100 wide and 30 high.
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

#define LF_FACESIZE 32
typedef struct tagLOGFONTW {
    // Negative asks for a character height and positive for a cell height that includes internal
    // leading. A 12 point font at 96 pixels per inch is -(12 * 96 / 72) = -16.
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // Room for 31 characters and the terminator.
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;

typedef struct tagTEXTMETRICW {
    // The sum of tmAscent and tmDescent; internal leading is already inside it, while external
    // leading is extra space between lines.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // The distance in bytes from one row to the next, which can exceed the pixels' own size
    // because of padding, so rows must be stepped by this and not by the width.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // A positive height stores the bottom row first, a negative one the top row first. Rows of the
    // pixel data are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and occupy 16.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;
typedef struct tagRGBQUAD {
    // Blue comes first, the reverse of COLORREF, so the two cannot be copied onto each other
    // without swapping red and blue.
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;
typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for a table of variable length; a full 8-bit palette needs room for 255 further
    // entries behind the structure.
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;
#define BI_RGB 0
#define DIB_RGB_COLORS 0

// Font weights, character sets, qualities.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
// Not zero: a LOGFONTW that was merely cleared asks for ANSI_CHARSET instead.
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define CLEARTYPE_NATURAL_QUALITY 6
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0
// The family occupies the high bits and the pitch the low ones, so they are combined with OR:
// FF_SWISS | VARIABLE_PITCH is 0x22.
#define FF_SWISS 0x20
#define FF_MODERN 0x30

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_GUI_FONT 17
HGDIOBJ GetStockObject(int object);

// Background modes, raster operations, pen styles.
#define TRANSPARENT 1
#define OPAQUE 2
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define PATCOPY 0x00F00021
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
#define PS_SOLID 0
#define PS_NULL 5
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

// Device capabilities.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// Object types.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

HFONT CreateFontIndirectW(const LOGFONTW* font);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                  LPCWSTR face);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HPEN CreatePen(int style, int width, COLORREF color);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// The pixel memory returned through bits belongs to the bitmap and must not be used after
// DeleteObject.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE section, DWORD offset);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

// Font files added for this process (FR_PRIVATE) or for the session; the count of fonts added.
#define FR_PRIVATE 0x10
#define FR_NOT_ENUM 0x20
int AddFontResourceExW(LPCWSTR name, DWORD flags, PVOID reserved);
// Pass the same name and flags as when the font was added, or the entry is not matched.
BOOL RemoveFontResourceExW(LPCWSTR name, DWORD flags, PVOID reserved);
BOOL DeleteObject(HGDIOBJ object);
// Returns the object that was selected before; keep it and select it back before deleting the new
// one or the context.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
DWORD GetObjectType(HGDIOBJ object);
int GetDeviceCaps(HDC dc, int index);
int SaveDC(HDC dc);
// Takes the number SaveDC returned, or a negative count back from the present, -1 being the latest
// save. Saves made after the restored one are discarded.
BOOL RestoreDC(HDC dc, int saved);

int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sw, int sh, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC dc, int x, int y);
// Shifts later drawing: with the origin at (10, 5), a point (3, 4) lands on (13, 9).
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
// Can only shrink the clip area; to widen it again, bracket the call with SaveDC and RestoreDC.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);

// Text. The metrics come from the stand-in's model (see wsi/gdi_metrics.h), so that layouts
// computed from measured text are the same on every machine.
BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, LPSIZE size);
// Fills dx with running totals: for characters 7, 5 and 6 wide and maxExtent 13, fit is 2 and dx
// starts 7, 12. The size still covers the whole text.
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int length, int maxExtent, INT* fit,
                           INT* dx, LPSIZE size);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length);
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
// Here dx holds the advance of each single character, so the running totals from
// GetTextExtentExPointW must be turned into differences first.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length,
                 const INT* dx);
int GetTextFaceW(HDC dc, int size, LPWSTR face);
#define TA_LEFT 0
#define TA_TOP 0
UINT SetTextAlign(HDC dc, UINT align);

// Font enumeration over the machine's installed fonts.
typedef int (*FONTENUMPROCW)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type,
                             LPARAM lParam);
// A zero returned by proc ends the enumeration early, and the last value proc returned becomes the
// result.
int EnumFontFamiliesExW(HDC dc, LPLOGFONTW font, FONTENUMPROCW proc, LPARAM lParam, DWORD flags);
