#pragma once

#include "core/math/Color.h"
#include "video/opengl/OpenGLHeaders.h"

namespace qen {

// An ARGB colour as the four floats r, g, b, a of OpenGL, each byte / 255.
inline void toGLColour(core::color colour, GLfloat rgba[4]) {
    constexpr f32 ByteScale = 1.f / 255.f;
    rgba[0] = static_cast<f32>(colour.getRed()) * ByteScale;
    rgba[1] = static_cast<f32>(colour.getGreen()) * ByteScale;
    rgba[2] = static_cast<f32>(colour.getBlue()) * ByteScale;
    rgba[3] = static_cast<f32>(colour.getAlpha()) * ByteScale;
}

// The current vertex colour of immediate-mode drawing.
inline void sendGLColour(core::color colour) {
    glColor4ub(static_cast<GLubyte>(colour.getRed()),
               static_cast<GLubyte>(colour.getGreen()),
               static_cast<GLubyte>(colour.getBlue()),
               static_cast<GLubyte>(colour.getAlpha()));
}

} // namespace qen
