#pragma once
// The application icon as the platform sees it (_win.cpp only).
#include <windows.h>

#include "core/appicon/appicon.h"

// The resource icon (group 1, shared: never destroyed by the caller), else a drawn
// icon.
HICON app_icon();
// A newly created 32 x 32 drawn icon, owned by the caller (DestroyIcon); null when
// the system is out of GDI resources.
HICON draw_app_icon();
