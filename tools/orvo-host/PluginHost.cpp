// Loading the plugin, making the GL context and instances for the commands.
#include "PluginHost.h"

#include <GL/glew.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdio>

#include "HostError.h"

namespace orvohost {

// Splits at the first '=', so "A=b=c" gives the value "b=c" and "A=" gives an empty value; an
// empty name is refused.
ParamAssignment ParseAssignment(const std::string& text) {
  const auto equals = text.find('=');
  if (equals == std::string::npos || equals == 0)
    throw HostError("--param needs NAME=VALUE, not \"" + text + "\"");
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// The fourth conversion exists only to catch trailing text: "640x360" yields 3 matches, "640x360p"
// yields 4 and is refused. The results are stored only once the text has passed.
void ParseSize(const std::string& text, int* width, int* height) {
  int w = 0, h = 0;
  char x = 0, extra = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
      w < 1 || h < 1)
    throw HostError("bad size \"" + text + "\": use WIDTHxHEIGHT, e.g. 640x360");
  *width = w;
  *height = h;
}

// The environment comes first, then a readable library beside the executable, then the path fixed
// at build time, which is returned unchecked.
std::string DefaultPluginPath() {
  if (auto named = hostkit::PluginPathFromEnvironment()) return *named;
  char self[PATH_MAX] = {};
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string dir(self, static_cast<std::size_t>(n));
    dir = dir.substr(0, dir.find_last_of('/'));
    const std::string beside = dir + "/Orvo_Streak.so";
    if (access(beside.c_str(), R_OK) == 0) return beside;
  }
  return ORVO_DEFAULT_PLUGIN;
}

PluginHost::PluginHost(const std::string& pluginPath) {
  std::string error;
  // A bare name would send the loader to the system's library folders; the
  // user means the file in the current folder.
  const bool bare =
      pluginPath.find('/') == std::string::npos && access(pluginPath.c_str(), F_OK) == 0;
  // The plugin's log lines arrive through the hosting library, which writes
  // them to standard error.
  plugin_ = hostkit::EffectPlugin::Load(bare ? "./" + pluginPath : pluginPath, &error);
  if (!plugin_) throw HostError(error);
}

PluginHost::~PluginHost() = default;

// Needs no GL context and stops at the first bad assignment. The parsed value is dropped;
// NewInstance passes the text on again.
void PluginHost::Validate(const std::vector<ParamAssignment>& assignments) const {
  for (const auto& assignment : assignments) {
    std::string error;
    const hostkit::ParameterInfo* parameter =
        plugin_->Catalogue().FindOrExplain(assignment.name, &error);
    float value = 0.0f;
    if (!parameter || !hostkit::ParseParameterValue(*parameter, assignment.value, &value, &error))
      throw HostError(error);
  }
}

// Call this before anything that reaches EnsureGL, or a headless context will already have been
// made.
void PluginHost::AdoptCurrentContext() {
  std::string error;
  if (!hostkit::LoadHostGL(&error)) throw HostError("the window's GL context: " + error);
  adopted_ = true;
}

void PluginHost::EnsureGL() {
  if (context_ || adopted_) return;
  std::string error;
  context_ = hostkit::GLContext::Create(&error);
  if (!context_)
    throw HostError(error.find("OpenGL 4.1") != std::string::npos
                        ? error
                        : "no OpenGL 4.1 core context: " + error);
}

// Assignments go in after Connect, in the order given; the first one refused throws and the
// instance is released.
std::unique_ptr<hostkit::Instance> PluginHost::NewInstance(
    int width, int height, const std::vector<ParamAssignment>& assignments) {
  EnsureGL();
  std::string error;
  auto instance = hostkit::Instance::Create(plugin_->Library(), width, height, &error);
  if (!instance) throw HostError(error);
  instance->SetHostInfo("orvo-host", "1.0");
  instance->Connect();
  for (const auto& assignment : assignments)
    if (!instance->SetParameter(assignment.name, assignment.value, &error)) throw HostError(error);
  return instance;
}

// The smallest of the three limits counts: 16384 for textures and 32768 for viewports gives 16384.
// A limit of 0 means that the query gave no answer, and the check is skipped.
void PluginHost::CheckViewport(int width, int height) {
  EnsureGL();
  GLint textureLimit = 0, viewportLimit[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureLimit);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportLimit);
  const int limit = std::min<int>(textureLimit, std::min(viewportLimit[0], viewportLimit[1]));
  if (limit > 0 && (width > limit || height > limit))
    throw HostError("size " + std::to_string(width) + "x" + std::to_string(height) +
                    " is above this OpenGL's limit of " + std::to_string(limit) + " pixels a side");
}

// The comma expression checks the size before an instance is made. As instance_ is the first
// member, the GL context also exists before the adapter, texture and framebuffer members are
// constructed.
FrameRunner::FrameRunner(PluginHost& host, int width, int height,
                         const std::vector<ParamAssignment>& assignments)
    : instance_((host.CheckViewport(width, height), host.NewInstance(width, height, assignments))),
      width_(width),
      height_(height) {
  std::string error;
  if (!adapter_.Create(&error)) throw HostError(error);
  if (!output_.Create(width, height) || !adapter_.FitImages(width, height))
    throw HostError("cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                    " framebuffer");
}

// Premultiplying comes before the resampling, so the colour of transparent pixels does not bleed
// into visible edges.
Image FrameRunner::ToViewport(Image input) const {
  return Fitted(ToPremultiplied(std::move(input)), width_, height_, fit_);
}

// The image must already have the viewport's size: width_ and height_ describe the pixels here,
// not the image's own fields.
void FrameRunner::Upload(const Image& viewport, double seconds) {
  if (!input_.Upload(viewport.rgba.data(), width_, height_, hostkit::RowOrder::TopDown))
    throw HostError("cannot upload the input frame");
  instance_->SetTime(seconds);
}

void FrameRunner::Prepare(const Image& input, double seconds) {
  Upload(ToViewport(input), seconds);
}

hostkit::FrameReport FrameRunner::RenderPrepared(const hostkit::FrameOptions& options) {
  hostkit::FrameReport report = adapter_.Process(
      *instance_, {input_.Handle(), width_, height_}, {output_.Texture(), width_, height_}, options);
  // Counted before the check, so the message numbers frames from 1 and includes the one that
  // failed.
  ++frameNumber_;
  if (!report.Succeeded())
    throw HostError("the plugin failed to render frame " + std::to_string(frameNumber_));
  return report;
}

// The report is dropped, but a failed frame still throws in RenderPrepared.
void FrameRunner::RenderViewport(const Image& viewport, double seconds) {
  Upload(viewport, seconds);
  RenderPrepared({});
}

Image FrameRunner::ReadOutput() const {
  Image out;
  out.width = width_;
  out.height = height_;
  // Labels the pixels for later steps; nothing is converted here.
  out.premultiplied = true;
  out.rgba = output_.ReadRGBA8(hostkit::RowOrder::TopDown);
  return out;
}

Image FrameRunner::Render(const Image& input, double seconds) {
  Prepare(input, seconds);
  RenderPrepared({});
  return ReadOutput();
}

void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
  // An empty value removes the variable here, while setenv keeps it with an empty value.
  _putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}

}  // namespace orvohost
