/*
 * Builds GL programs from source text and reports failures to the log. MakeProgram compiles each
 * stage through Compile, links them and returns a program the caller owns, or 0. The prelude is
 * chosen separately and must be put in front of the sources beforehand.
 */
#include "platform/render/gl_util.hpp"

#include "platform/render/gl_api.hpp"

#include <algorithm>

#include "platform/runtime/logger.hpp"

namespace wobble::gl {
namespace {

// GL's messages run over several lines; the log wants one.
std::string OneLine(const char* text) {
  std::string line = text;
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line;
}

// Returns a shader the caller must delete, or 0 after logging and deleting it. Messages beyond
// 1023 characters are cut.
GLuint Compile(GLenum kind, const std::string& source, const char* owner, const char* name) {
  const GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint okay = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &okay);
  if (!okay) {
    char log[1024] = {0};
    glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
    Logger::Info(std::string(owner) + ": shader " + name +
                 (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                 " did not compile: " + OneLine(log));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// GLSL wants the version first. ES has no default float precision in fragment shaders and none for
// shadow samplers, so those must be declared.
const char* ShaderPrelude(bool gles) {
  return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
                "precision highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

bool CurrentContextIsGles() {
#if defined(WOBBLE_GLES3_ONLY)
  return true;
#else
  return !epoxy_is_desktop_gl();
#endif
}

unsigned MakeProgram(const char* owner, const char* name, const std::string& vertex,
                     const std::string& fragment) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, owner, name);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, owner, name);
  // Both stages are compiled before this check, so errors in each are logged in one run.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here and go away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint okay = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &okay);
  if (!okay) {
    char log[1024] = {0};
    glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
    Logger::Info(std::string(owner) + ": program " + name + " did not link: " + OneLine(log));
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace wobble::gl
