/*
 * Live gathers the names of existing GL objects into one set per kind, and DifferencesFrom turns
 * two such snapshots into readable lines. Both snapshots need the same context and the same bound,
 * or names show up as changes that are not. An object deleted and replaced under the same name
 * leaves no trace.
 */
#include "support/GLNames.h"

#include "gl/GL.h"

namespace orvo::test {
namespace {

// Lists additions first, then removals, each in ascending order as the sets iterate. For buffers,
// {1, 4} before and {1, 12} after give "buffers: +12 -4".
std::string Difference(const char* kind, const std::set<unsigned>& before,
                       const std::set<unsigned>& after) {
  std::string line;
  for (unsigned name : after)
    if (!before.count(name)) line += " +" + std::to_string(name);
  for (unsigned name : before)
    if (!after.count(name)) line += " -" + std::to_string(name);
  // Equal sets return an empty string without the kind, which is how DifferencesFrom knows to skip
  // them.
  return line.empty() ? line : std::string(kind) + ":" + line;
}

}  // namespace

GLNames GLNames::Live(unsigned upTo) {
  GLNames live;
  for (unsigned name = 1; name <= upTo; ++name) {
    if (glIsTexture(name)) live.textures.insert(name);
    if (glIsFramebuffer(name)) live.framebuffers.insert(name);
    if (glIsRenderbuffer(name)) live.renderbuffers.insert(name);
    if (glIsBuffer(name)) live.buffers.insert(name);
    if (glIsVertexArray(name)) live.vertexArrays.insert(name);
    if (glIsProgram(name)) live.programs.insert(name);
    if (glIsShader(name)) live.shaders.insert(name);
    if (glIsQuery(name)) live.queries.insert(name);
    if (glIsSampler(name)) live.samplers.insert(name);
  }
  return live;
}

std::vector<std::string> GLNames::DifferencesFrom(const GLNames& before) const {
  std::vector<std::string> lines;
  // Each pair points at the earlier set first and this object's second; swapping them would flip
  // the plus and minus signs.
  const std::pair<const char*, std::pair<const std::set<unsigned>*, const std::set<unsigned>*>>
      kinds[] = {{"textures", {&before.textures, &textures}},
                 {"framebuffers", {&before.framebuffers, &framebuffers}},
                 {"renderbuffers", {&before.renderbuffers, &renderbuffers}},
                 {"buffers", {&before.buffers, &buffers}},
                 {"vertex arrays", {&before.vertexArrays, &vertexArrays}},
                 {"programs", {&before.programs, &programs}},
                 {"shaders", {&before.shaders, &shaders}},
                 {"queries", {&before.queries, &queries}},
                 {"samplers", {&before.samplers, &samplers}}};
  for (const auto& [kind, sets] : kinds) {
    const std::string line = Difference(kind, *sets.first, *sets.second);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace orvo::test
