/*
 * Declares the software-bitmap interface and its statics for direct vtable calls, with their ids,
 * pixel-format and alpha-mode numbers and the class name. A bitmap is created or converted through
 * the statics and read or written through ISoftwareBitmap's buffer slots.
 */
#pragma once
// Windows.Graphics.Imaging: the software bitmap and its statics (_win.cpp only),
// as the MinGW headers lack them. Each slot is a pure virtual in the platform's
// order (get before put does not hold for the DPI pairs); slots the program never
// calls are typed opaquely.
#include <windows.h>

#include <inspectable.h>

#include "platform/winrt_streams.h"

namespace wrt {

inline constexpr wchar_t software_bitmap_class[] = L"Windows.Graphics.Imaging.SoftwareBitmap";

// bitmap_pixel_format_bgra8 has the same number, 87, as wgc's pixel_format_b8g8r8a8_unorm.
enum BitmapPixelFormat : INT32 {
    bitmap_pixel_format_rgba8 = 30,
    bitmap_pixel_format_gray8 = 62,
    bitmap_pixel_format_bgra8 = 87,
};
// Premultiplied is 0, so a zero-initialised BitmapAlphaMode means premultiplied.
enum BitmapAlphaMode : INT32 {
    bitmap_alpha_premultiplied = 0,
    bitmap_alpha_straight = 1,
    bitmap_alpha_ignore = 2,
};

// Windows.Graphics.Imaging.ISoftwareBitmap (also implements IClosable).
struct ISoftwareBitmap : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_BitmapPixelFormat(BitmapPixelFormat* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BitmapAlphaMode(BitmapAlphaMode* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PixelWidth(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PixelHeight(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(boolean* value) = 0;
    // Each DPI setter comes before its getter; swapping a pair would shift every later slot and
    // call the wrong method.
    virtual HRESULT STDMETHODCALLTYPE put_DpiX(DOUBLE value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DpiX(DOUBLE* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DpiY(DOUBLE value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DpiY(DOUBLE* value) = 0;
    // The access mode is a plain INT32 and the locked buffer an IInspectable, so a caller passes
    // the platform's mode number and queries the result for whatever interface it needs.
    virtual HRESULT STDMETHODCALLTYPE LockBuffer(INT32 mode, IInspectable** buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyTo(ISoftwareBitmap* bitmap) = 0;
    // These two slots take the IBuffer from winrt_streams.h, which is why that header is included.
    virtual HRESULT STDMETHODCALLTYPE CopyFromBuffer(IBuffer* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyToBuffer(IBuffer* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetReadOnlyView(ISoftwareBitmap** view) = 0;
};
inline constexpr IID iid_software_bitmap = {
    0x689e0708, 0x7eef, 0x483f, {0x96, 0x3f, 0xda, 0x93, 0x88, 0x18, 0xe0, 0x73}};

// Windows.Graphics.Imaging.ISoftwareBitmapStatics. The surface of the two
// surface slots is an IDirect3DSurface, their result an IAsyncOperation.
struct ISoftwareBitmapStatics : IInspectable {
    // The order here is the platform's slot order; moving any slot would make a call land on a
    // different method.
    virtual HRESULT STDMETHODCALLTYPE Copy(ISoftwareBitmap* source, ISoftwareBitmap** copy) = 0;
    virtual HRESULT STDMETHODCALLTYPE Convert(ISoftwareBitmap* source, BitmapPixelFormat format,
                                              ISoftwareBitmap** converted) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConvertWithAlpha(ISoftwareBitmap* source, BitmapPixelFormat format,
                                                       BitmapAlphaMode alpha, ISoftwareBitmap** converted) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCopyFromBuffer(IBuffer* source, BitmapPixelFormat format, INT32 width,
                                                           INT32 height, ISoftwareBitmap** bitmap) = 0;
    // Differs from the slot above only in the extra BitmapAlphaMode argument before the result.
    virtual HRESULT STDMETHODCALLTYPE CreateCopyWithAlphaFromBuffer(IBuffer* source, BitmapPixelFormat format,
                                                                    INT32 width, INT32 height, BitmapAlphaMode alpha,
                                                                    ISoftwareBitmap** bitmap) = 0;
    // The operation comes back as an IInspectable, so a caller must query it for the typed
    // IAsyncOperation before it can wait on the operation or read its result.
    virtual HRESULT STDMETHODCALLTYPE CreateCopyFromSurfaceAsync(IInspectable* surface, IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCopyWithAlphaFromSurfaceAsync(IInspectable* surface, BitmapAlphaMode alpha,
                                                                          IInspectable** operation) = 0;
};
inline constexpr IID iid_software_bitmap_statics = {
    0xdf0385db, 0x672f, 0x4a9d, {0x80, 0x6e, 0xc2, 0x44, 0x2f, 0x34, 0x3e, 0x86}};

}  // namespace wrt
