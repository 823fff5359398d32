/*
 * Draws a finished UI draw list into the bound framebuffer with one shader program, one indexed
 * draw call per batch. SubmitGl first makes sure the GL objects belong to the current context,
 * then saves the state it will touch, uploads the changed atlas rows, streams vertices and
 * indices, draws the batches in list order and puts the state back. The GL names sit in one shared
 * record that is replaced when the context changes. Colours leave the shader premultiplied, so the
 * shader and the blend function must be changed together.
 */
#include "platform/ui/ui_gl.hpp"

#include <SDL2/SDL.h>
#include "platform/render/gl_api.hpp"

#include <cstddef>
#include <string>

#include "platform/render/gl_util.hpp"
#include "platform/render/render_target.hpp"
#include "platform/ui/ui_atlas.hpp"

namespace wobble::ui::detail {
namespace {

// Positions are surface pixels with the origin at the bottom left: on a surface 1920 wide, x = 960
// maps to 0 and x = 1920 to 1. That is also the space of gl_FragCoord, so the fragment shader can
// compare it directly with aClip (min x, min y, max x, max y).
constexpr const char* kVertex = R"(
uniform vec2 uScreen;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec4 aClip;
layout(location = 5) in vec4 aParams;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out vec4 vClip;
out vec4 vParams;
void main() {
  vUv = aUv;
  vColor = aColor;
  vOutline = aOutline;
  vClip = aClip;
  vParams = aParams;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Sprites are premultiplied in the atlas; glyphs are a distance field in alpha, 0.5 on the outline; views
// read the batch's render target, premultiplied too.
constexpr const char* kFragment = R"(
uniform sampler2D uAtlas;
uniform sampler2D uView;
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
in vec4 vClip;
in vec4 vParams;
out vec4 fragColor;
void main() {
  vec2 p = gl_FragCoord.xy;
  if (p.x < vClip.x || p.y < vClip.y || p.x > vClip.z || p.y > vClip.w) discard;
  vec4 fill = vec4(vColor.rgb * vColor.a, vColor.a);
  if (vParams.x > 1.5 / 255.0) {
    fragColor = texture(uView, vUv) * fill;
    return;
  }
  vec4 t = texture(uAtlas, vUv);
  if (vParams.x < 0.5 / 255.0) {
    fragColor = t * fill;
    return;
  }
  float d = t.a;
  float w = max(fwidth(d) * 0.75, 0.004);
  float inside = smoothstep(0.5 - w, 0.5 + w, d);
  float ow = vParams.y;
  if (ow <= 0.0) {
    fragColor = fill * inside;
    return;
  }
  float outer = smoothstep(0.5 - ow - w, 0.5 - ow + w, d);
  vec4 line = vec4(vOutline.rgb * vOutline.a, vOutline.a) * outer;
  fragColor = mix(line, fill, inside);
}
)";

// The GL names of one context. A fresh value means nothing has been made yet, and context tells
// which context the names belong to.
struct Gl {
  SDL_GLContext context = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, ebo = 0, texture = 0;
  GLint screenUniform = -1;
  bool failed = false;
};
Gl gGl;

// Makes the program, the vertex layout and an empty atlas texture in the current context. Returns
// false when the program cannot be built, before any buffer or texture exists.
bool Create() {
  const std::string header = gl::ShaderPrelude(gl::CurrentContextIsGles());
  gGl.program = gl::MakeProgram("ui", "ui", header + kVertex, header + kFragment);
  if (!gGl.program) return false;
  gGl.screenUniform = glGetUniformLocation(gGl.program, "uScreen");
  // glUniform1i acts on the program in use, so this must come first. The sampler units are stored
  // in the program and need setting only once: atlas on unit 0, view on unit 1.
  glUseProgram(gGl.program);
  glUniform1i(glGetUniformLocation(gGl.program, "uAtlas"), 0);
  glUniform1i(glGetUniformLocation(gGl.program, "uView"), 1);

  glGenVertexArrays(1, &gGl.vao);
  glGenBuffers(1, &gGl.vbo);
  glGenBuffers(1, &gGl.ebo);
  // The vertex array records the index buffer binding and the attribute pointers, each with the
  // array buffer bound at that moment. It therefore has to be bound before both buffers and the
  // pointers below; SubmitGl then gets the index buffer back just by binding it.
  glBindVertexArray(gGl.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gGl.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gGl.ebo);
  const GLsizei stride = sizeof(UiVertex);
  auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  // Normalized: a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(UiVertex, outline)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, clip)));
  glEnableVertexAttribArray(5);
  // Normalized too, so a first byte of 1 arrives as 1/255. This is why the shader compares with
  // 0.5/255 and 1.5/255: 0 is a sprite, 1 a glyph, 2 or more a view.
  glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(UiVertex, params)));
  glBindVertexArray(0);

  UiAtlas& atlas = UiAtlas::Get();
  glGenTextures(1, &gGl.texture);
  glBindTexture(GL_TEXTURE_2D, gGl.texture);
  // Only reserves storage. MarkAllDirty below makes the next UploadAtlas send the whole picture.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.width(), atlas.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  // This filter needs a full mipmap chain, or the texture counts as incomplete; UploadAtlas builds
  // the chain before the first draw.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  atlas.MarkAllDirty();
  return true;
}

// A new context (the window was made again) needs everything again; the old names died with it.
bool EnsureResources() {
  SDL_GLContext current = SDL_GL_GetCurrentContext();
  if (current != gGl.context) {
    // The old names are dropped without glDelete calls, which would hit objects of the new context
    // that happen to have the same numbers.
    gGl = Gl{};
    gGl.context = current;
    // The failure is remembered, so a program that does not build is not tried again every frame
    // in the same context.
    gGl.failed = !Create();
  }
  return !gGl.failed;
}

// Sends the rows from dirtyFirst up to, but not including, dirtyEnd, at full width. With a width
// of 1024 and rows 10 to 14, that is 4 rows starting at byte 10 * 1024 * 4 = 40960.
void UploadAtlas() {
  UiAtlas& atlas = UiAtlas::Get();
  const std::vector<uint8_t>& pixels = atlas.pixels();
  if (atlas.dirtyEnd() <= atlas.dirtyFirst()) return;
  glBindTexture(GL_TEXTURE_2D, gGl.texture);
  // RGBA rows are multiples of 4 bytes, so this alignment reads them without padding, whatever
  // value was set before.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const int first = atlas.dirtyFirst(), rows = atlas.dirtyEnd() - atlas.dirtyFirst();
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, atlas.width(), rows, GL_RGBA, GL_UNSIGNED_BYTE,
                  pixels.data() + static_cast<size_t>(first) * atlas.width() * 4);
  // The smaller levels are derived from level 0 and would keep showing old pixels after a partial
  // upload.
  glGenerateMipmap(GL_TEXTURE_2D);
  atlas.MarkUploaded();
}

}  // namespace

// Returns 0 for an empty list or when the GL objects could not be made, else the number of batches
// drawn.
int SubmitGl(const DrawList& list, const UiSurface& surface) {
  if (list.indices.empty() || !EnsureResources()) return 0;
  // Only the state drawn with is changed, and put back afterwards.
  GLint program = 0, vao = 0, texture = 0, activeTexture = 0, arrayBuffer = 0;
  GLint blendSrcRgb = 0, blendDstRgb = 0, blendSrcA = 0, blendDstA = 0, viewport[4] = {};
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
  // Texture bindings belong to a unit, so units 0 and 1 are each made active to be read. The
  // caller's active unit was saved just before and is restored after both bindings.
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  GLint viewTexture = 0;
  glActiveTexture(GL_TEXTURE1);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &viewTexture);
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
  glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
  glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcA);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstA);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const GLboolean blend = glIsEnabled(GL_BLEND), depth = glIsEnabled(GL_DEPTH_TEST),
                  cull = glIsEnabled(GL_CULL_FACE), scissor = glIsEnabled(GL_SCISSOR_TEST);
  GLboolean depthMask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);

  // Binds the atlas on the active unit, so it must wait until the caller's texture on unit 0 is
  // saved and unit 0 is active.
  UploadAtlas();
  // Starts at 0,0 and covers the whole surface, which keeps vertex positions and gl_FragCoord in
  // the same pixels.
  glViewport(0, 0, surface.width, surface.height);
  glEnable(GL_BLEND);
  // Source colours are already multiplied by alpha. Half-transparent white arrives as 0.5 in all
  // four channels and gives 0.5 over black; multiplying by source alpha again would give 0.25.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Without a depth test, later batches cover earlier ones, so list order alone decides what is on
  // top.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  // Clipping is done per vertex in the shader; a leftover scissor box would cut the UI as well.
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(gGl.program);
  glUniform2f(gGl.screenUniform, static_cast<float>(surface.width), static_cast<float>(surface.height));
  glBindTexture(GL_TEXTURE_2D, gGl.texture);
  glBindVertexArray(gGl.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gGl.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
               list.vertices.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
               list.indices.data(), GL_STREAM_DRAW);
  int calls = 0;
  for (const DrawBatch& b : list.batches) {
    // A view goes on unit 1, so the atlas stays bound on unit 0 for the batches that follow.
    if (b.view) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, b.view->textureName());
      glActiveTexture(GL_TEXTURE0);
    }
    // The last argument is a byte offset into the bound index buffer: firstIndex 6 becomes 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(b.firstIndex) * sizeof(uint32_t)));
    ++calls;
  }

  // Also brings back the caller's index buffer, which is part of the vertex array. The array
  // buffer is not, so it is restored on its own.
  glBindVertexArray(static_cast<GLuint>(vao));
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
  glUseProgram(static_cast<GLuint>(program));
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(viewTexture));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  glActiveTexture(static_cast<GLenum>(activeTexture));
  glBlendFuncSeparate(blendSrcRgb, blendDstRgb, blendSrcA, blendDstA);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glDepthMask(depthMask);
  // Blending was turned on above and the other three off, so each needs undoing only if the caller
  // had it the other way.
  if (!blend) glDisable(GL_BLEND);
  if (depth) glEnable(GL_DEPTH_TEST);
  if (cull) glEnable(GL_CULL_FACE);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  return calls;
}

}  // namespace wobble::ui::detail
