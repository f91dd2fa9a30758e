#pragma once
// Direct3D 11 devices for capture (_win.cpp only).
#include <d3d11.h>

#include "core/base/error.h"
#include "platform/com_ptr.h"

// A device and its immediate context, always made and handed out together.
struct D3dDevicePair {
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
};

// A new hardware device with BGRA support, else a WARP one; both failing gives
// "D3D11CreateDevice failed" over the platform error of the WARP attempt.
Result<D3dDevicePair> create_d3d_device();

// The calling thread's device pair (new references), made on first use and kept
// until the thread ends. A failure is not kept: the next call tries again.
Result<D3dDevicePair> thread_d3d_device();

// Forgets the calling thread's device pair (found removed or reset), so the next
// thread_d3d_device makes a new one. Pairs handed out earlier stay valid.
void drop_thread_d3d_device();
