// The executable carries its application manifest (resource 1 of type 24), which
// Windows reads before any code runs: per-monitor DPI awareness, Common Controls 6
// and the supported systems. Under Wine the manifest changes nothing visible, so the
// activation context built from it is read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/process_win.h"

namespace {

// The compatibility element as Windows 10 1903 and later (and Wine) lay it out; the
// MinGW headers have the older record without the last field.
struct CompatibilityElement {
    GUID id;
    ACTCTX_COMPATIBILITY_ELEMENT_TYPE type;
    ULONGLONG max_version_tested;
};
struct CompatibilityInformation {
    DWORD count;
    CompatibilityElement elements[1];
};

// supportedOS of Windows 10, which Windows 11 reads as its own too.
constexpr GUID windows_10 = {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}};

// The activation context of the executable's manifest; released with the fixture.
class ExecutableManifest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = zandroval_exe();
        ACTCTXW request{};
        request.cbSize = sizeof(request);
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = path_.c_str();
        request.lpResourceName = MAKEINTRESOURCEW(1);  // CREATEPROCESS_MANIFEST_RESOURCE_ID
        context_ = CreateActCtxW(&request);
        ASSERT_NE(context_, INVALID_HANDLE_VALUE)
            << "no manifest in " << ZANDROVAL_EXE_PATH << " (error " << GetLastError() << ")";
    }
    void TearDown() override {
        if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
    }

    // The setting's text, or the error code when the query fails.
    std::wstring setting(const wchar_t* name_space, const wchar_t* name) const {
        wchar_t buffer[256] = {};
        SIZE_T written = 0;
        if (!QueryActCtxSettingsW(0, context_, name_space, name, buffer, std::size(buffer), &written))
            return L"<error " + std::to_wstring(GetLastError()) + L">";
        return buffer;
    }

    // The bytes QueryActCtxW answers for one kind of information; empty when it fails.
    std::vector<std::uint8_t> information(ULONG kind, const void* sub_instance = nullptr) const {
        SIZE_T needed = 0;
        QueryActCtxW(0, context_, const_cast<void*>(sub_instance), kind, nullptr, 0, &needed);
        std::vector<std::uint8_t> bytes(needed);
        if (needed == 0 ||
            !QueryActCtxW(0, context_, const_cast<void*>(sub_instance), kind, bytes.data(), bytes.size(), &needed))
            return {};
        return bytes;
    }

    std::wstring path_;
    HANDLE context_ = INVALID_HANDLE_VALUE;
};

}  // namespace

TEST_F(ExecutableManifest, AsksForPerMonitorAwarenessOnEveryWindows10) {
    // 1607 and later read dpiAwareness, and take the first value they know.
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              L"PerMonitorV2, PerMonitor");
    // 1507 and 1511 read only dpiAware.
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true/pm");
}

// Message boxes take their buttons from Common Controls 6 only when the manifest asks
// for it; without it the process gets version 5.
TEST_F(ExecutableManifest, DependsOnCommonControls6) {
    const auto detail = information(ActivationContextDetailedInformation);
    ASSERT_FALSE(detail.empty()) << GetLastError();
    const auto* summary = reinterpret_cast<const ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(detail.data());
    const DWORD count = summary->ulAssemblyCount;
    std::vector<std::wstring> identities;
    for (DWORD index = 1; index <= count; ++index) {
        const auto assembly = information(AssemblyDetailedInformationInActivationContext, &index);
        ASSERT_FALSE(assembly.empty()) << GetLastError();
        const auto* info = reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(assembly.data());
        identities.emplace_back(info->lpAssemblyEncodedAssemblyIdentity);
    }
    ASSERT_EQ(identities.size(), 2u);
    EXPECT_TRUE(identities[0].starts_with(L"Zandroval,")) << identities[0];
    EXPECT_TRUE(identities[1].starts_with(L"Microsoft.Windows.Common-Controls,")) << identities[1];
    EXPECT_NE(identities[1].find(L"version=\"6."), std::wstring::npos) << identities[1];
}

TEST_F(ExecutableManifest, NamesWindows10AsTheOnlySupportedSystem) {
    const auto bytes = information(CompatibilityInformationInActivationContext);
    ASSERT_GE(bytes.size(), sizeof(CompatibilityInformation)) << GetLastError();
    const auto* compatibility = reinterpret_cast<const CompatibilityInformation*>(bytes.data());
    ASSERT_EQ(compatibility->count, 1u);
    EXPECT_EQ(compatibility->elements[0].type, ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS);
    EXPECT_TRUE(IsEqualGUID(compatibility->elements[0].id, windows_10));
}
