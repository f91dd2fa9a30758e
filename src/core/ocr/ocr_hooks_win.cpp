/*
 * Supplies the system's OcrHooks. Activation factories are forwarded as they are. Default
 * instances are made through a class's IActivationFactory, which is released before returning.
 */
#include "core/ocr/ocr_hooks_win.h"

#include <activation.h>

#include "core/base/winapi.h"
#include "core/base/winrt_runtime_win.h"
#include "platform/com_ptr.h"

namespace {

// RoActivateInstance is the class's factory asked for a default instance.
Result<IInspectable*> activate_instance(std::wstring_view class_name) {
    Result<void*> factory = activation_factory(class_name, __uuidof(IActivationFactory));
    if (!factory) return fail(factory.error());
    // Adopting the factory releases it on every return path, while the instance's reference passes
    // to the caller.
    auto owner = ComPtr<IActivationFactory>::adopt(static_cast<IActivationFactory*>(*factory));
    IInspectable* instance = nullptr;
    if (HRESULT hr = owner->ActivateInstance(&instance); FAILED(hr)) return fail(hresult_error(hr));
    // A success without an object is reported as E_POINTER, so callers never receive a null
    // instance.
    if (instance == nullptr) return fail(hresult_error(E_POINTER));
    return instance;
}

}  // namespace

const OcrHooks& real_ocr_hooks() {
    // Built on the first call and shared by every later caller.
    static const OcrHooks hooks{
        .activation_factory = [](std::wstring_view class_name,
                                 REFIID iid) { return activation_factory(class_name, iid); },
        .activate_instance = activate_instance,
    };
    return hooks;
}
