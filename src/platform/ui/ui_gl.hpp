#pragma once
// The GL side of the UI (ui_gl.cpp): the window of the current context and the one shader that draws a
// draw list. Internal to platform/ui.
#include "platform/ui/draw_list.hpp"
#include "platform/ui/ui_system.hpp"

namespace wobble::ui::detail {

// The window of the current GL context, when SDL's video is up and a context is current.
bool SdlSurface(UiSurface& out);
// Draws the list into the bound framebuffer; returns the number of draw calls.
int SubmitGl(const DrawList& list, const UiSurface& surface);

}  // namespace wobble::ui::detail
