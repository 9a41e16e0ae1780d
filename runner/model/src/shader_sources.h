#pragma once

namespace diro::model {

// Written for GLSL 1.10 and GLSL ES 1.00 alike; the precision line only applies to ES.
inline constexpr const char* kVertexShader = R"(#ifdef GL_ES
precision mediump float;
#endif
attribute vec3 aPosition;
attribute vec3 aNormal;
attribute vec2 aUv;
attribute vec4 aColor;
uniform mat4 uMatrix;
varying vec2 vUv;
varying vec3 vLight;
varying vec4 vColor;
void main() {
  vec3 normal = normalize(aNormal);
  float d = max(dot(normal, normalize(vec3(0.35, 0.55, 0.75))), 0.0);
  vLight = vec3(0.42 + 0.78 * d);
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// Every alpha is ignored: the model is always drawn opaque.
inline constexpr const char* kFragmentShader = R"(#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D uTexture;
uniform vec4 uBaseColor;
varying vec2 vUv;
varying vec3 vLight;
varying vec4 vColor;
void main() {
  vec3 rgb = texture2D(uTexture, vUv).rgb * vColor.rgb * uBaseColor.rgb * vLight;
  gl_FragColor = vec4(rgb, 1.0);
}
)";

}  // namespace diro::model
