// Direct3D 11 devices and the texture read-back of the capture engine, on the
// real runtime (WARP or llvmpipe under Wine).
#include "core/capture/d3d_device_win.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/capture/session_win.h"

namespace {

// A default-usage BGRA texture filled with a known pattern: pixel (x, y) has
// blue x, green y, red x + y and alpha 200 + (x % 50).
ComPtr<ID3D11Texture2D> pattern_texture(ID3D11Device* device, UINT width, UINT height) {
    std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            std::uint8_t* p = &bgra[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = std::uint8_t(x + y);
            p[3] = std::uint8_t(200 + x % 50);
        }
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    D3D11_SUBRESOURCE_DATA data{bgra.data(), width * 4, 0};
    ComPtr<ID3D11Texture2D> texture;
    EXPECT_HRESULT_SUCCEEDED(device->CreateTexture2D(&desc, &data, texture.put()));
    return texture;
}

}  // namespace

TEST(D3dDevice, CreatesADevicePair) {
    Result<D3dDevicePair> pair = create_d3d_device();
    ASSERT_TRUE(pair.has_value()) << one_line(pair.error());
    EXPECT_TRUE(pair->device);
    EXPECT_TRUE(pair->context);
    // A second call makes a new device: only the thread cache shares one.
    Result<D3dDevicePair> other = create_d3d_device();
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(pair->device.get(), other->device.get());
}

TEST(D3dDevice, ThreadDeviceIsSharedOnAThreadAndNotBetweenThreads) {
    Result<D3dDevicePair> first = thread_d3d_device();
    Result<D3dDevicePair> second = thread_d3d_device();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->device.get(), second->device.get());
    EXPECT_EQ(first->context.get(), second->context.get());
    ID3D11Device* on_other_thread = nullptr;
    std::thread([&] {
        Result<D3dDevicePair> pair = thread_d3d_device();
        ASSERT_TRUE(pair.has_value());
        on_other_thread = pair->device.get();
    }).join();
    EXPECT_NE(on_other_thread, nullptr);
    EXPECT_NE(on_other_thread, first->device.get());
}

TEST(TextureReadBack, OddWidthTextureComesBackExactlyAsRgba) {
    Result<D3dDevicePair> pair = create_d3d_device();
    ASSERT_TRUE(pair.has_value());
    constexpr UINT width = 37, height = 5;
    ComPtr<ID3D11Texture2D> texture = pattern_texture(pair->device.get(), width, height);
    ASSERT_TRUE(texture);

    {
        Result<MappedTexture> mapped = map_texture_copy(*pair, texture.get());
        ASSERT_TRUE(mapped.has_value()) << one_line(mapped.error());
        EXPECT_EQ(mapped->width(), width);
        EXPECT_EQ(mapped->height(), height);
        EXPECT_GE(mapped->row_pitch(), std::size_t(width) * 4);
    }

    // Full content, and content smaller than the texture (a window that shrank).
    for (auto [cw, ch] : {std::pair{INT32(width), INT32(height)}, {20, 3}, {0, 0}, {500, 500}}) {
        Result<RasterImage> image = read_texture_image(*pair, texture.get(), {cw, ch});
        ASSERT_TRUE(image.has_value()) << one_line(image.error());
        const std::uint32_t w = std::min<std::uint32_t>(std::max(cw, 1), width);
        const std::uint32_t h = std::min<std::uint32_t>(std::max(ch, 1), height);
        ASSERT_EQ(image->width, w);
        ASSERT_EQ(image->height, h);
        // Tightly packed whatever the mapped pitch was.
        ASSERT_EQ(image->pixels.size(), std::size_t(w) * h * 4);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint8_t* p = image->row(y) + x * 4;
                ASSERT_EQ(p[0], std::uint8_t(x + y)) << x << "," << y;
                ASSERT_EQ(p[1], std::uint8_t(y));
                ASSERT_EQ(p[2], std::uint8_t(x));
                ASSERT_EQ(p[3], std::uint8_t(200 + x % 50));
            }
    }
}

TEST(CaptureService, DeviceWrappingAndActivationSucceedOrSayWhatIsMissing) {
    // On Windows both steps succeed. Where the system lacks them (Wine) the device
    // wrapper names the missing export and activation answers "class not
    // registered", which is what selects the screen stand-in.
    Result<D3dDevicePair> pair = create_d3d_device();
    ASSERT_TRUE(pair.has_value());
    Result<ComPtr<wgc::IDirect3DDevice>> wrapped = wrap_d3d_device(pair->device.get(), real_capture_hooks());
    if (!wrapped) {
        EXPECT_EQ(wrapped.error().outermost(), "CreateDirect3D11DeviceFromDXGIDevice is not available");
    } else {
        EXPECT_TRUE(*wrapped);
    }

    Result<ComPtr<wgc::IGraphicsCaptureItemInterop>> interop = capture_item_interop(real_capture_hooks());
    if (!interop) {
        EXPECT_TRUE(is_class_not_registered(interop.error())) << one_line(interop.error());
    } else {
        EXPECT_TRUE(*interop);
    }
    // The same from a thread that never started COM.
    std::thread([] {
        Result<ComPtr<wgc::IGraphicsCaptureItemInterop>> again = capture_item_interop(real_capture_hooks());
        if (!again) {
            EXPECT_TRUE(is_class_not_registered(again.error())) << one_line(again.error());
        }
    }).join();
}
