#pragma once
// The capture thread's registration for the system's endpoint notifications
// (_win.cpp only): the default endpoint of the source's data flow, console role.
#include <windows.h>

#include <mmdeviceapi.h>

#include <memory>

#include "recording/audio/audio_source.h"
#include "recording/audio/core_audio_win.h"
#include "recording/audio/default_device_notices.h"

// In the multithreaded apartment (entered for the result's life), makes an
// enumerator with the factory and registers a notification client with it
// (RegisterEndpointNotificationCallback). The client acts only on
// OnDefaultDeviceChanged for the source's data flow, role eConsole, and an id
// that differs from the open device's (a null id, no device left, differs from
// any open device): it sets an atomic flag of its own and returns. It never
// blocks and never calls the audio API; the enumerator calls it on threads of its
// own. Destroying the result unregisters the client, and only then releases it,
// then the enumerator. Without an enumerator or a registration the notices never
// report a change.
std::unique_ptr<DefaultDeviceNotices> watch_default_device(AudioSource source, const EnumeratorFactory& factory);
