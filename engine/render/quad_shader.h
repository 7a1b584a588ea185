// The one shader pair of the renderer: texel times vertex colour. Shared with the benchmark's
// bare GL loop so that both draw with the same program.
#pragma once

namespace px::quad_shader {

// Attribute locations bound before linking.
constexpr unsigned kPosition = 0, kTexCoord = 1, kColor = 2;

// u_projection maps design coordinates to clip space: clip = pos * xy + zw.
inline constexpr const char* kVertex = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_projection;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    v_texCoord = a_texCoord;
    v_color = a_color;
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
}
)";

inline constexpr const char* kFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

}  // namespace px::quad_shader
