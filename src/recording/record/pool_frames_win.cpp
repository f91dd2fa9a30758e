#include "recording/record/pool_frames_win.h"

#include <utility>

#include "core/base/winapi.h"

namespace {

// A texture of the frame's shape, for this use and CPU access, with no binding.
D3D11_TEXTURE2D_DESC copy_desc(const D3D11_TEXTURE2D_DESC& frame, D3D11_USAGE usage, UINT cpu_access) {
    D3D11_TEXTURE2D_DESC desc = frame;
    desc.Usage = usage;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = cpu_access;
    desc.MiscFlags = 0;
    return desc;
}

// Makes texture again when the wanted one differs in size (or none is there yet).
Status ensure_texture(ID3D11Device* device, const D3D11_TEXTURE2D_DESC& wanted, ComPtr<ID3D11Texture2D>& texture,
                      D3D11_TEXTURE2D_DESC& made) {
    if (texture && made.Width == wanted.Width && made.Height == wanted.Height && made.Format == wanted.Format)
        return {};
    ComPtr<ID3D11Texture2D> fresh;
    if (HRESULT hr = device->CreateTexture2D(&wanted, nullptr, fresh.put()); FAILED(hr)) return fail(hresult_error(hr));
    if (!fresh) return fail(hresult_error(E_POINTER));
    texture = std::move(fresh);
    made = wanted;
    return {};
}

void close_frame(wgc::IDirect3D11CaptureFrame* frame) {
    ComPtr<wgc::IClosable> closable;
    if (SUCCEEDED(frame->QueryInterface(wgc::iid_closable, closable.put_void()))) closable->Close();
}

}  // namespace

FrameCopyCalls real_frame_copy_calls() {
    return FrameCopyCalls{
        .copy_resource = [](ID3D11DeviceContext* context, ID3D11Resource* to,
                            ID3D11Resource* from) { context->CopyResource(to, from); },
        .end = [](ID3D11DeviceContext* context, ID3D11Asynchronous* query) { context->End(query); },
        .get_data = [](ID3D11DeviceContext* context, ID3D11Asynchronous* query,
                       UINT flags) { return context->GetData(query, nullptr, 0, flags); },
        .map = [](ID3D11DeviceContext* context, ID3D11Resource* resource,
                  D3D11_MAPPED_SUBRESOURCE* mapped) { return context->Map(resource, 0, D3D11_MAP_READ, 0, mapped); },
    };
}

PoolFrameSource::PoolFrameSource(const D3dDevicePair& pair, CaptureSession& session, const FrameCopyCalls& calls,
                                 PoolFrameTiming timing)
    : pair_(pair), session_(session), calls_(calls), timing_(std::move(timing)) {}

PoolFrameSource::~PoolFrameSource() { release_frame(); }

Result<std::optional<std::int64_t>> PoolFrameSource::next_frame() {
    auto frame = try_next_frame(session_.pool());
    if (!frame) return std::optional<std::int64_t>();
    // Owned from here, so that release_frame gives it back even when its time fails.
    frame_ = std::move(*frame);
    auto time = frame_system_relative_time(frame_.get());
    if (!time) return fail(std::move(time).error());
    return std::optional<std::int64_t>(*time);
}

Result<MappedFrameView> PoolFrameSource::map_frame() {
    auto texture = frame_texture(frame_.get());
    if (!texture) return fail(std::move(texture).error());
    return map_copy_of(texture->get());
}

// The copy runs on the GPU after CopyResource has returned; the frame's texture
// goes back to the pool for the compositor to draw into, so the copy must have
// finished first. An event query says so without reading anything back.
Result<bool> PoolFrameSource::keep_frame() {
    auto texture = frame_texture(frame_.get());
    if (!texture) return fail(std::move(texture).error());
    D3D11_TEXTURE2D_DESC desc{};
    (*texture)->GetDesc(&desc);
    if (Status made = ensure_texture(pair_.device.get(), copy_desc(desc, D3D11_USAGE_DEFAULT, 0), kept_, kept_desc_);
        !made)
        return fail(std::move(made).error());
    if (!copied_) {
        const D3D11_QUERY_DESC query{.Query = D3D11_QUERY_EVENT, .MiscFlags = 0};
        if (HRESULT hr = pair_.device->CreateQuery(&query, copied_.put()); FAILED(hr)) return fail(hresult_error(hr));
        if (!copied_) return fail(hresult_error(E_POINTER));
    }
    // The texture's earlier content is gone from here on, whether this copy
    // finishes in time or not. A copy given up earlier may still be pending: the
    // GPU runs this one after it, and the query, ended again, answers for both.
    has_kept_ = false;
    calls_.copy_resource(pair_.context.get(), kept_.get(), texture->get());
    calls_.end(pair_.context.get(), copied_.get());
    auto finished = wait_for_copy();
    if (!finished) return fail(std::move(finished).error());
    has_kept_ = *finished;
    return *finished;
}

Result<bool> PoolFrameSource::wait_for_copy() {
    const std::int64_t start = timing_.now();
    // The first poll flushes the commands to the GPU; the later ones only look.
    UINT flags = 0;
    for (;;) {
        const HRESULT hr = calls_.get_data(pair_.context.get(), copied_.get(), flags);
        if (hr == S_OK) return true;
        if (FAILED(hr)) return fail(hresult_error(hr));
        if (timing_.now() - start > kept_copy_limit) return false;
        flags = D3D11_ASYNC_GETDATA_DONOTFLUSH;
        timing_.yield();
    }
}

Result<MappedFrameView> PoolFrameSource::map_kept() {
    if (!has_kept_) return fail(hresult_error(E_UNEXPECTED));
    return map_copy_of(kept_.get());
}

Result<MappedFrameView> PoolFrameSource::map_copy_of(ID3D11Texture2D* texture) {
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    if (Status made = ensure_texture(pair_.device.get(), copy_desc(desc, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ),
                                     staging_, staging_desc_);
        !made)
        return fail(std::move(made).error());
    calls_.copy_resource(pair_.context.get(), staging_.get(), texture);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (HRESULT hr = calls_.map(pair_.context.get(), staging_.get(), &mapped); FAILED(hr))
        return fail(hresult_error(hr));
    mapped_ = true;
    return MappedFrameView{static_cast<const std::uint8_t*>(mapped.pData), mapped.RowPitch, staging_desc_.Width,
                           staging_desc_.Height};
}

void PoolFrameSource::unmap_frame() {
    if (!mapped_) return;
    pair_.context->Unmap(staging_.get(), 0);
    mapped_ = false;
}

void PoolFrameSource::release_frame() {
    unmap_frame();
    if (!frame_) return;
    close_frame(frame_.get());
    frame_.reset();
}

void PoolFrameSource::close() { session_.close(); }
