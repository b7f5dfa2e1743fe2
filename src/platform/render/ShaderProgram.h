#pragma once
// Builds an OpenGL program from vertex and fragment shader source. Needs a current context.
#include <string_view>

namespace eng {

// The program, or 0 with an error logged as "<owner>: the <what> shader does not compile/link: ...".
unsigned BuildShaderProgram(const char* vertexSource, const char* fragmentSource, std::string_view owner,
                            std::string_view what);

}  // namespace eng
