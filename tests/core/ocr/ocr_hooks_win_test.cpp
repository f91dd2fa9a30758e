// The system's activation hooks and runtime strings under Wine, which has the
// runtime but none of the recogniser's classes.
#include "core/ocr/ocr_hooks_win.h"

#include <gtest/gtest.h>

#include "core/ocr/hstring_win.h"
#include "platform/winrt_ocr.h"

namespace {

struct Apartment {
    // The activation hooks are called in a single-threaded COM apartment that lasts for the test.
    Apartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~Apartment() { CoUninitialize(); }
};

}  // namespace

TEST(OcrHooks, MissingClassesAnswerClassNotRegistered) {
    Apartment sta;
    const OcrHooks& hooks = real_ocr_hooks();
    // Both the factory lookup and direct activation must fail with REGDB_E_CLASSNOTREG as an
    // HRESULT when the runtime lacks these classes.
    Result<void*> statics = hooks.activation_factory(wrt::ocr_engine_class, wrt::iid_ocr_engine_statics);
    ASSERT_FALSE(statics);
    EXPECT_EQ(statics.error().code, std::uint32_t(REGDB_E_CLASSNOTREG)) << one_line(statics.error());
    Result<IInspectable*> writer = hooks.activate_instance(wrt::data_writer_class);
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.error().code_kind, ErrorCodeKind::HResult);
    EXPECT_EQ(writer.error().code, std::uint32_t(REGDB_E_CLASSNOTREG)) << one_line(writer.error());
}

TEST(OcrHooks, RuntimeStringsRoundTripTheirUnits) {
    // The unpaired 0xD800 checks that units are carried as they are, without UTF-16 validation.
    const std::u16string text = u"line \u00e9\xD800 end";  // an unpaired surrogate too
    Result<HSTRING> made = make_hstring(text);
    ASSERT_TRUE(made) << one_line(made.error());
    EXPECT_EQ(take_hstring(*made), text);
    // A null runtime string gives an empty string.
    EXPECT_EQ(take_hstring(nullptr), std::u16string());
}
