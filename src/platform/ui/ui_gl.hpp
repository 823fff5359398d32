#pragma once
// The GL side of the UI (ui_gl.cpp): the one shader that draws a draw list. Internal to platform/ui.
#include "platform/ui/draw_list.hpp"
#include "platform/ui/ui_system.hpp"

namespace wobble::ui::detail {

// Draws the list into the bound framebuffer; returns the number of draw calls.
int SubmitGl(const DrawList& list, const UiSurface& surface);

}  // namespace wobble::ui::detail
