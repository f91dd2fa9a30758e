/*
 * Checks how the Media Foundation entry points are loaded and how the two ways loading can fail
 * are reported: the shared table resolved from the system libraries, the error chain when a
 * library is missing, and the error from a refused startup call. Library names are given through a
 * struct so that one of them can point at a file that does not exist. Startup is driven through a
 * table whose only filled entry is a test function.
 */
#include "recording/mp4/media_foundation_win.h"

#include <mferror.h>

#include <gtest/gtest.h>

namespace {

TEST(MediaFoundationLoader, ResolvesEveryEntryPointFromTheSystemFolder) {
    Result<const MediaFoundationApi*> api = media_foundation();
    ASSERT_TRUE(api) << fmt::format("{:#}", api.error());
    const MediaFoundationApi& table = **api;
    EXPECT_NE(table.startup, nullptr);
    EXPECT_NE(table.create_attributes, nullptr);
    EXPECT_NE(table.create_media_type, nullptr);
    EXPECT_NE(table.create_memory_buffer, nullptr);
    EXPECT_NE(table.create_sample, nullptr);
    EXPECT_NE(table.create_sink_writer_from_url, nullptr);
    EXPECT_NE(table.create_source_reader_from_url, nullptr);
    EXPECT_TRUE(mf_startup());
}

TEST(MediaFoundationLoader, AMissingLibraryIsReportedWithTheSystemsCode) {
    const MediaFoundationLibraries cases[] = {
        {.platform = L"zandroval-no-such-mfplat.dll"},
        {.read_write = L"zandroval-no-such-mfreadwrite.dll"},
    };
    // Each case replaces one library name. The loader's Win32 code must appear as the numeric code
    // and also in the text of the second entry of the chain.
    for (const MediaFoundationLibraries& libraries : cases) {
        Result<MediaFoundationApi> api = load_media_foundation(libraries);
        ASSERT_FALSE(api);
        const Error& error = api.error();
        EXPECT_EQ(error.outermost(), "Media Foundation is not available");
        ASSERT_EQ(error.chain.size(), 2u);
        EXPECT_EQ(error.code_kind, ErrorCodeKind::Win32);
        EXPECT_EQ(error.code, DWORD(ERROR_MOD_NOT_FOUND));
        EXPECT_NE(error.chain[1].find("(os error 126)"), std::string::npos) << error.chain[1];
    }
}

// Returns the distinct startup error only for the exact version and flags it checks, and
// E_INVALIDARG for anything else. So the code the test below expects also proves which arguments
// mf_startup passes.
HRESULT WINAPI refusing_startup(ULONG version, DWORD flags) {
    return version == 0x20070 && flags == MFSTARTUP_FULL ? MF_E_BAD_STARTUP_VERSION : E_INVALIDARG;
}

TEST(MediaFoundationLoader, AFailedStartupCarriesItsContextAndCode) {
    const MediaFoundationApi api{.startup = refusing_startup};
    const Status status = mf_startup(api);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().outermost(), "MFStartup");
    EXPECT_EQ(status.error().code_kind, ErrorCodeKind::HResult);
    EXPECT_EQ(status.error().code, std::uint32_t(MF_E_BAD_STARTUP_VERSION));
}

}  // namespace
