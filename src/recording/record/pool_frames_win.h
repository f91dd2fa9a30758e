#pragma once
// The recorder's frame source on the platform (_win.cpp only): the capture pool's
// frames, read back through one staging texture, and a gated frame kept on the GPU
// until a repeat or the stop needs its rows.
#include <d3d11.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "core/capture/d3d_device_win.h"
#include "core/capture/session_win.h"
#include "recording/record/frame_loop.h"

// The device-context calls of the frame copies, so that a test can journal them
// around the device's own.
struct FrameCopyCalls {
    std::function<void(ID3D11DeviceContext*, ID3D11Resource* to, ID3D11Resource* from)> copy_resource;
    std::function<void(ID3D11DeviceContext*, ID3D11Asynchronous*)> end;
    // GetData without a result: S_OK once the work before End has finished.
    std::function<HRESULT(ID3D11DeviceContext*, ID3D11Asynchronous*, UINT flags)> get_data;
    // Map of subresource 0 for reading: a read-back to the CPU.
    std::function<HRESULT(ID3D11DeviceContext*, ID3D11Resource*, D3D11_MAPPED_SUBRESOURCE*)> map;
};

// The device context's own calls.
FrameCopyCalls real_frame_copy_calls();

// How long a kept frame's copy may take on the GPU before it is given up.
inline constexpr std::int64_t kept_copy_limit = 1'000'000;  // 100 ms

struct PoolFrameTiming {
    // The capture clock, 100-ns units.
    std::function<std::int64_t()> now;
    // Gives up the rest of the time slice between polls of the copy's event.
    std::function<void()> yield;
};

// A frame goes back to the pool (IClosable::Close, then its reference) when it is
// released. A kept frame is copied into a default-usage texture of its own (made
// again when the size changes); an event query ended after the copy is polled
// until the copy has finished, so the pool may draw into the frame's texture again
// only then. A GPU kept busy (a game, a 3-D program, a preemption) may hold the copy
// past 100 ms: the copy is then given up rather than the recording, since the
// frame is only the picture shown should the screen stand still after it. The
// frame goes back to the pool all the same, and a later copy into the same texture
// and query is queued behind the pending one. A failing event query (a removed
// device) still fails. Rows reach the CPU only through map_frame and map_kept.
class PoolFrameSource : public RecordingFrameSource {
public:
    PoolFrameSource(const D3dDevicePair& pair, CaptureSession& session, const FrameCopyCalls& calls,
                    PoolFrameTiming timing);
    ~PoolFrameSource() override;

    Result<std::optional<std::int64_t>> next_frame() override;
    Result<MappedFrameView> map_frame() override;
    Result<bool> keep_frame() override;
    Result<MappedFrameView> map_kept() override;
    void unmap_frame() override;
    void release_frame() override;
    void close() override;

private:
    // True once the copy has finished; false when it was given up.
    Result<bool> wait_for_copy();
    Result<MappedFrameView> map_copy_of(ID3D11Texture2D* texture);

    const D3dDevicePair& pair_;
    CaptureSession& session_;
    const FrameCopyCalls& calls_;
    PoolFrameTiming timing_;
    ComPtr<wgc::IDirect3D11CaptureFrame> frame_;
    ComPtr<ID3D11Texture2D> staging_;
    D3D11_TEXTURE2D_DESC staging_desc_{};
    ComPtr<ID3D11Texture2D> kept_;
    D3D11_TEXTURE2D_DESC kept_desc_{};
    bool has_kept_ = false;
    ComPtr<ID3D11Query> copied_;
    bool mapped_ = false;
};
