#pragma once
// GLSL sources of the world's programs, without the version line (gl::ShaderPrelude puts the one for the
// context in front), so that each is valid under desktop GL and under "#version 300 es".
namespace wobble::gl_shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kTrailVertex;
extern const char* const kTrailFragment;

}  // namespace wobble::gl_shaders
