/*
 * Compiles the two stages one after the other, then links them into a program the caller owns; a
 * failure at either step logs the driver's message and yields 0.
 */
#include "platform/render/ShaderProgram.h"

#include <epoxy/gl.h>

#include <string>

#include "platform/log/Log.h"

namespace eng {

namespace {

// Returns 0 on failure, with the shader already deleted and `error` holding at most 2047
// characters of the log.
GLuint CompileStage(GLenum type, const char* src, std::string& error) {
  const GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    error = buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

unsigned BuildShaderProgram(const char* vertexSource, const char* fragmentSource, std::string_view owner,
                            std::string_view what) {
  const std::string prefix = std::string(owner) + ": the " + std::string(what) + " shader does not ";
  std::string error;
  const GLuint v = CompileStage(GL_VERTEX_SHADER, vertexSource, error);
  // Skipped after a vertex failure, so `error` still holds the vertex log.
  const GLuint f = v ? CompileStage(GL_FRAGMENT_SHADER, fragmentSource, error) : 0;
  if (!v || !f) {
    if (v) glDeleteShader(v);
    log::Error(prefix + "compile: " + error);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here; they go when the program does, on both
  // paths below.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    log::Error(prefix + "link: " + buf);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace eng
