// The backend's framebuffers: the multisampled scene target and its resolve, the shadow map, and the
// render targets that cameras draw into.
#include "platform/render/gl_api.hpp"
#include "platform/render/gl_backend.hpp"
#include "platform/render/render_target.hpp"
#include "platform/runtime/logger.hpp"

namespace wobble {

// GL names mean something only in the context that made them; the same number elsewhere may be
// another object. After a context change the names are therefore dropped without being deleted.
void GlBackend::ReleaseTarget(RenderTarget& target) {
  RenderTarget::Gl& g = target.gl;
  if (const GlBackend* current = Current(); current && current->contextId_ == g.contextId && g.fbo) {
    glDeleteFramebuffers(1, &g.fbo);
    glDeleteTextures(1, &g.color);
    glDeleteRenderbuffers(1, &g.depth);
  }
  // Clears the context id along with the names, so a second call finds no framebuffer and deletes
  // nothing.
  g = RenderTarget::Gl{};
}

// GL ignores the name 0 in deletes, so this also works on a set that was only partly built, which
// the failure path of MakeTargets relies on.
void GlBackend::FreeTargets() {
  const GLuint fbos[] = {sceneFbo_, resolveFbo_, depthCopyFbo_};
  glDeleteFramebuffers(3, fbos);
  const GLuint rbs[] = {sceneColor_, sceneDepth_, resolveColor_};
  glDeleteRenderbuffers(3, rbs);
  glDeleteTextures(1, &depthCopyTexture_);
  sceneFbo_ = resolveFbo_ = depthCopyFbo_ = sceneColor_ = sceneDepth_ = resolveColor_ = depthCopyTexture_ = 0;
  width_ = height_ = 0;
  samples_ = askedSamples_ = -1;
}

// Replaces the whole set, old targets first. On success the depth copy's framebuffer is left
// bound, so BindTarget must be called before drawing the scene.
bool GlBackend::MakeTargets(int width, int height, int samples) {
  FreeTargets();
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Storage with more samples than GL_MAX_SAMPLES is a GL error, so the request is clamped: 8
  // asked with a limit of 4 becomes 4.
  const int asked = std::min(samples, static_cast<int>(maxSamples));

  glGenFramebuffers(1, &sceneFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glGenRenderbuffers(1, &sceneColor_);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, asked, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
  glGenRenderbuffers(1, &sceneDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, asked, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  GLint got = 0;
  // The depth renderbuffer was bound last, and the query reads whichever is bound. The driver may
  // give a different count than was asked.
  glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got);

  // Without multisampling there is nothing to resolve, and resolveFbo_ stays 0.
  if (got > 0) {
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glGenRenderbuffers(1, &resolveColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }

  glGenFramebuffers(1, &depthCopyFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, depthCopyFbo_);
  glGenTextures(1, &depthCopyTexture_);
  glBindTexture(GL_TEXTURE_2D, depthCopyTexture_);
  // The same depth format as sceneDepth_, because a depth blit between framebuffers needs matching
  // formats.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  // The default minifying filter expects mipmaps, which this texture does not have; nearest also
  // avoids blending depths across an edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthCopyTexture_, 0);
  const GLenum none = GL_NONE;
  // There is no colour attachment, so drawing and reading colour are switched off; desktop GL 3.3
  // could otherwise call the framebuffer incomplete.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  if (!complete) {
    Logger::Info("renderer: a " + std::to_string(width) + " x " + std::to_string(height) + " target with " +
                 std::to_string(asked) + " samples could not be made");
    FreeTargets();
    return false;
  }
  width_ = width;
  height_ = height;
  // The count obtained and the count requested are kept apart. If 8 were asked and 4 given,
  // samples_ is 4 but askedSamples_ is 8, so the same request can still be recognised later.
  samples_ = got;
  askedSamples_ = samples;
  return true;
}

void GlBackend::FreeShadowMap() {
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowTexture_);
  shadowFbo_ = shadowTexture_ = 0;
  shadowSize_ = 0;
}

// On failure no map remains and shadowSize_ is 0; on success the shadow framebuffer stays bound.
bool GlBackend::MakeShadowMap(int size) {
  FreeShadowMap();
  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Required by the sampler2DShadow lookup: a tap returns the result of comparing depths, 1 when
  // the fragment is no farther than the stored depth. Linear filtering then blends those results
  // rather than the depths.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Logger::Info("renderer: a " + std::to_string(size) + " shadow map could not be made");
    FreeShadowMap();
    return false;
  }
  shadowSize_ = size;
  return true;
}

// Does nothing before a target exists. The viewport is not part of a framebuffer's state, so it
// has to be set again after any pass of another size.
void GlBackend::BindTarget() {
  if (!sceneFbo_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glViewport(0, 0, width_, height_);
}

// Colour goes into a texture so that it can be sampled later, while depth is a renderbuffer used
// only for drawing. Leaves the new framebuffer bound on success.
bool GlBackend::MakeViewTarget(RenderTarget& target) {
  ReleaseTarget(target);
  RenderTarget::Gl& g = target.gl;
  const int w = target.width(), h = target.height();
  glGenFramebuffers(1, &g.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
  glGenTextures(1, &g.color);
  glBindTexture(GL_TEXTURE_2D, g.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.color, 0);
  glGenRenderbuffers(1, &g.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
  // Set before the check, because ReleaseTarget deletes only objects whose context id matches; on
  // failure they would otherwise leak.
  g.contextId = contextId_;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Logger::Info("renderer: a " + std::to_string(w) + " x " + std::to_string(h) +
                 " render target could not be made");
    ReleaseTarget(target);
    // ReleaseTarget has just reset the id. A matching id with no framebuffer is what marks the
    // failed attempt.
    g.contextId = contextId_;  // not tried again in this context
    return false;
  }
  return true;
}

}  // namespace wobble
