#pragma once
// The platform services under text recognition (_win.cpp only): runtime
// activation of the recogniser's classes. recognize_text takes them as a
// parameter; real_ocr_hooks() gives the system's, tests pass fakes (Wine has
// neither Windows.Media.Ocr nor Windows.Graphics.Imaging, nor a DataWriter).
#include <windows.h>

#include <inspectable.h>

#include <functional>
#include <string_view>

#include "core/base/error.h"

struct OcrHooks {
    // RoGetActivationFactory of a runtime class as iid; returns a reference the
    // caller owns. A failure keeps its HRESULT.
    std::function<Result<void*>(std::wstring_view class_name, REFIID iid)> activation_factory;
    // RoActivateInstance: a new instance of a runtime class; a reference the
    // caller owns.
    std::function<Result<IInspectable*>(std::wstring_view class_name)> activate_instance;
};

// The system's: combase resolved at run time.
const OcrHooks& real_ocr_hooks();
