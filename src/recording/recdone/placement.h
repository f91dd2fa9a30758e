#pragma once
// Where "Recording saved" opens and how small it may be dragged: centred in the work
// area of the monitor the recording was made on, never larger than that work area,
// with the frame the window really has. Pure arithmetic over outer sizes.
#include "core/base/handles.h"
#include "core/base/window_frame.h"

// The outer rectangle the window opens at: the design client (880 x 470 units) plus
// the frame, each side cut to the work area, centred in it. An unknown work area
// (empty) cuts nothing.
Rect recdone_window_rect(float scale, FrameSize frame, const Rect& work);

// The smallest outer size the window may be dragged to: the minimum client
// (640 x 380 units) plus the frame, each side at most the work area's (when known).
WindowSize recdone_min_track_size(float scale, FrameSize frame, const Rect& work);
