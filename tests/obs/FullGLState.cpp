// Reading the whole GL state the filter could touch.
#include "FullGLState.h"

#include <GL/glew.h>

#include <sstream>

namespace orvo::test {
namespace {

// Copies GL state out of the current context and lists what differs between two such copies.
// Capture fills the fields through GetInt, direct queries and the enum tables below;
// DifferencesFrom, called on the later copy with the earlier one as argument, hands the fields to
// the Compare overloads, which add a line only where values differ. An empty list therefore means
// that no compared value changed. The tables also fix the indexes that appear in the lines.
constexpr GLenum kCapabilities[] = {
    GL_BLEND,          GL_DEPTH_TEST,           GL_CULL_FACE,           GL_SCISSOR_TEST,
    GL_STENCIL_TEST,   GL_FRAMEBUFFER_SRGB,     GL_DITHER,              GL_MULTISAMPLE,
    GL_DEPTH_CLAMP,    GL_RASTERIZER_DISCARD,   GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE,
    GL_PRIMITIVE_RESTART, GL_PROGRAM_POINT_SIZE, GL_COLOR_LOGIC_OP,
};
// Runs parallel to kCapabilities, index by index: entry 7 names GL_MULTISAMPLE. A capability added
// there needs its name at the same place here, or DifferencesFrom mislabels the ones after it or
// reads past the end.
constexpr const char* kCapabilityNames[] = {
    "blend",         "depth test",         "cull face",          "scissor test",
    "stencil test",  "framebuffer sRGB",   "dither",             "multisample",
    "depth clamp",   "rasterizer discard", "polygon offset fill", "alpha to coverage",
    "primitive restart", "program point size", "logic op",
};
// The position is the index shown in a difference, so "buffer[2]" is the pixel pack buffer.
// Capture loops over the size of the buffers field, which must not exceed this table.
constexpr GLenum kBufferBindings[] = {GL_ARRAY_BUFFER_BINDING,       GL_UNIFORM_BUFFER_BINDING,
                                      GL_PIXEL_PACK_BUFFER_BINDING,  GL_PIXEL_UNPACK_BUFFER_BINDING,
                                      GL_COPY_READ_BUFFER_BINDING,   GL_COPY_WRITE_BUFFER_BINDING};
// Entries 0 to 3 are for packing and 4 to 8 for unpacking; "pixel store[4]" is thus the unpack
// alignment. The pixelStore field must not be longer than this table.
constexpr GLenum kPixelStore[] = {GL_PACK_ALIGNMENT,    GL_PACK_ROW_LENGTH,   GL_PACK_SKIP_ROWS,
                                  GL_PACK_SKIP_PIXELS,  GL_UNPACK_ALIGNMENT,  GL_UNPACK_ROW_LENGTH,
                                  GL_UNPACK_SKIP_ROWS,  GL_UNPACK_SKIP_PIXELS, GL_UNPACK_IMAGE_HEIGHT};

// GL leaves the variable alone when it rejects a name, so the zero gives such a query a defined
// result, the same in both copies.
int GetInt(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// Overload for array fields: it adds one line for each element that differs, such as "viewport[2]:
// 16 -> 1". Floats are compared exactly, since state that was put back should match to the bit.
template <typename T, std::size_t N>
void Compare(std::vector<std::string>& out, const std::string& name, const std::array<T, N>& before,
             const std::array<T, N>& after) {
  for (std::size_t i = 0; i < N; ++i) {
    if (before[i] == after[i]) continue;
    std::ostringstream line;
    line << name << "[" << i << "]: " << before[i] << " -> " << after[i];
    out.push_back(line.str());
  }
}

// Overload for single values; int fields widen to long long, so one function serves them all.
void Compare(std::vector<std::string>& out, const std::string& name, long long before,
             long long after) {
  if (before != after)
    out.push_back(name + ": " + std::to_string(before) + " -> " + std::to_string(after));
}

}  // namespace

// Needs a current GL context. The only state it changes is the active texture unit, which it puts
// back.
FullGLState FullGLState::Capture() {
  FullGLState s;
  s.program = GetInt(GL_CURRENT_PROGRAM);
  s.vertexArray = GetInt(GL_VERTEX_ARRAY_BINDING);
  // Read before the loop below moves it. The value is the enum and not the unit number, so a
  // change from unit 0 to unit 2 appears as 33984 -> 33986.
  s.activeTexture = GetInt(GL_ACTIVE_TEXTURE);
  for (int unit = 0; unit < kUnits; ++unit) {
    // GL reports texture and sampler bindings for the active unit only, so each unit has to be
    // made active in turn.
    glActiveTexture(GL_TEXTURE0 + unit);
    s.texture2D[unit] = GetInt(GL_TEXTURE_BINDING_2D);
    s.samplers[unit] = GetInt(GL_SAMPLER_BINDING);
  }
  // Without this the capture would leave the last unit active and be a state change itself.
  glActiveTexture(static_cast<GLenum>(s.activeTexture));
  s.drawFramebuffer = GetInt(GL_DRAW_FRAMEBUFFER_BINDING);
  s.readFramebuffer = GetInt(GL_READ_FRAMEBUFFER_BINDING);
  s.renderbuffer = GetInt(GL_RENDERBUFFER_BINDING);
  glGetIntegerv(GL_VIEWPORT, s.viewport.data());
  glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox.data());
  // The query writes four GLboolean values, so it needs an array of that type; the loop then
  // converts them to the field's element type.
  GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  for (int i = 0; i < 4; ++i) s.colourMask[i] = mask[i];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour.data());
  glGetFloatv(GL_BLEND_COLOR, s.blendColour.data());
  s.blendSrcRgb = GetInt(GL_BLEND_SRC_RGB);
  s.blendDstRgb = GetInt(GL_BLEND_DST_RGB);
  s.blendSrcAlpha = GetInt(GL_BLEND_SRC_ALPHA);
  s.blendDstAlpha = GetInt(GL_BLEND_DST_ALPHA);
  s.blendEquationRgb = GetInt(GL_BLEND_EQUATION_RGB);
  s.blendEquationAlpha = GetInt(GL_BLEND_EQUATION_ALPHA);
  s.depthMask = GetInt(GL_DEPTH_WRITEMASK);
  s.depthFunc = GetInt(GL_DEPTH_FUNC);
  s.cullFaceMode = GetInt(GL_CULL_FACE_MODE);
  s.frontFace = GetInt(GL_FRONT_FACE);
  s.stencilWriteMask = GetInt(GL_STENCIL_WRITEMASK);
  // Pushed in table order, which is what lets DifferencesFrom pick the name by index.
  for (GLenum capability : kCapabilities) s.enabled.push_back(glIsEnabled(capability) ? 1 : 0);
  for (std::size_t i = 0; i < s.buffers.size(); ++i) s.buffers[i] = GetInt(kBufferBindings[i]);
  // These are the numbered binding points that shader blocks read from, separate from the general
  // uniform buffer binding recorded in buffers.
  for (int slot = 0; slot < kUniformSlots; ++slot) {
    GLint name = 0;
    // Offsets and sizes are 64-bit in GL, hence the other query function. Both are 0 for a slot
    // with nothing bound or bound without a range.
    GLint64 start = 0, size = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, slot, &name);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_START, slot, &start);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, slot, &size);
    s.uniformBuffers[slot] = name;
    s.uniformStarts[slot] = start;
    s.uniformSizes[slot] = size;
  }
  for (std::size_t i = 0; i < s.pixelStore.size(); ++i) s.pixelStore[i] = GetInt(kPixelStore[i]);
  return s;
}

// The object is the later state and the argument the earlier one; swapping them reverses the
// arrows. It works on the two copies alone and makes no GL call.
std::vector<std::string> FullGLState::DifferencesFrom(const FullGLState& before) const {
  std::vector<std::string> out;
  Compare(out, "program", before.program, program);
  Compare(out, "vertex array", before.vertexArray, vertexArray);
  Compare(out, "active texture", before.activeTexture, activeTexture);
  Compare(out, "texture 2D", before.texture2D, texture2D);
  Compare(out, "sampler", before.samplers, samplers);
  Compare(out, "draw framebuffer", before.drawFramebuffer, drawFramebuffer);
  Compare(out, "read framebuffer", before.readFramebuffer, readFramebuffer);
  Compare(out, "renderbuffer", before.renderbuffer, renderbuffer);
  Compare(out, "viewport", before.viewport, viewport);
  Compare(out, "scissor box", before.scissorBox, scissorBox);
  Compare(out, "colour mask", before.colourMask, colourMask);
  Compare(out, "clear colour", before.clearColour, clearColour);
  Compare(out, "blend colour", before.blendColour, blendColour);
  Compare(out, "blend src rgb", before.blendSrcRgb, blendSrcRgb);
  Compare(out, "blend dst rgb", before.blendDstRgb, blendDstRgb);
  Compare(out, "blend src alpha", before.blendSrcAlpha, blendSrcAlpha);
  Compare(out, "blend dst alpha", before.blendDstAlpha, blendDstAlpha);
  Compare(out, "blend equation rgb", before.blendEquationRgb, blendEquationRgb);
  Compare(out, "blend equation alpha", before.blendEquationAlpha, blendEquationAlpha);
  Compare(out, "depth mask", before.depthMask, depthMask);
  Compare(out, "depth func", before.depthFunc, depthFunc);
  Compare(out, "cull face mode", before.cullFaceMode, cullFaceMode);
  Compare(out, "front face", before.frontFace, frontFace);
  Compare(out, "stencil write mask", before.stencilWriteMask, stencilWriteMask);
  // The capability lists are vectors and may differ in length, so the shorter one sets the limit;
  // if either is empty, no capability is compared.
  for (std::size_t i = 0; i < enabled.size() && i < before.enabled.size(); ++i)
    Compare(out, kCapabilityNames[i], before.enabled[i], enabled[i]);
  Compare(out, "buffer", before.buffers, buffers);
  Compare(out, "uniform buffer", before.uniformBuffers, uniformBuffers);
  // The same buffer bound with another range keeps its name, so a move from offset 0 to 256 shows
  // only here.
  Compare(out, "uniform buffer start", before.uniformStarts, uniformStarts);
  Compare(out, "uniform buffer size", before.uniformSizes, uniformSizes);
  Compare(out, "pixel store", before.pixelStore, pixelStore);
  return out;
}

}  // namespace orvo::test
