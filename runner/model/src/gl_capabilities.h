#pragma once

namespace diro::model {

// Whether a context can draw with 32-bit indices: always on desktop OpenGL, from OpenGL ES 3.0
// on, and on OpenGL ES 2.0 only with the extension "GL_OES_element_index_uint".
inline bool uint_indices_available(bool es, int major, bool hasExtension) { return !es || major >= 3 || hasExtension; }

}  // namespace diro::model
