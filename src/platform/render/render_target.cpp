/*
 * Sizes a render target and tells whether its picture can be sampled now; its GL objects go back
 * through the backend.
 */
#include "platform/render/render_target.hpp"

#include <algorithm>

#include "platform/render/gl_backend.hpp"

namespace wobble {

RenderTarget::RenderTarget(int width, int height)
    : width_(std::clamp(width, 1, kMaxSize)), height_(std::clamp(height, 1, kMaxSize)) {}

RenderTarget::~RenderTarget() {
  GlBackend::ReleaseTarget(*this);
}

// A picture from a closed window's context has another contextId, so it reports false.
bool RenderTarget::drawn() const {
  const GlBackend* backend = GlBackend::Current();
  return gl.drawn && backend && backend->contextId() == gl.contextId;
}

}  // namespace wobble
