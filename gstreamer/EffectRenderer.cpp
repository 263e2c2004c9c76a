/*
 * Runs the plugin for one element: Start acquires the GL functions, the shared plugin and the
 * adapter, and Render makes the instance on demand, passes on changed parameters and the time,
 * then processes the frame. Stop releases these in reverse order, and Start calls it first, so
 * each start begins empty. Restart only sets a flag, which leaves dropping the instance to the
 * next Render on the GL thread.
 */
#include "EffectRenderer.h"

#include <gst/gl/gl.h>

#include "GLContext.h"
#include "PluginSource.h"

namespace orvo::gst {

std::string ContextRefusal(unsigned api, int major, int minor) {
  const std::string version = std::to_string(major) + "." + std::to_string(minor);
  // ES is tested first because such a context may lack the OPENGL3 bit too and would otherwise be
  // reported as a compatibility one.
  if (api & (GST_GL_API_GLES1 | GST_GL_API_GLES2))
    return "the pipeline's GL context is OpenGL ES " + version +
           "; the effect needs desktop OpenGL 4.1 core (GST_GL_API=opengl3 asks GStreamer for it)";
  if (!(api & GST_GL_API_OPENGL3))
    return "the pipeline's GL context is a compatibility OpenGL " + version +
           " context; the effect needs OpenGL 4.1 core (GST_GL_API=opengl3 asks GStreamer for it)";
  // 3.3 and 4.0 are refused; 4.1 and 4.6 pass.
  if (major < 4 || (major == 4 && minor < 1))
    return "the pipeline's GL context offers OpenGL " + version +
           " core; the effect needs OpenGL 4.1 core";
  return {};
}

EffectRenderer::~EffectRenderer() = default;

bool EffectRenderer::Start(std::string* error) {
  Stop();
  if (!hostkit::LoadHostGL(error)) return false;
  plugin_ = SharedPlugin(error);
  if (!plugin_) return false;
  if (!adapter_.Create(error)) {
    plugin_.reset();
    return false;
  }
  return true;
}

void EffectRenderer::Stop() {
  // The instance goes before the plugin may unload with the last element.
  instance_.reset();
  adapter_.Release();
  plugin_.reset();
}

bool EffectRenderer::Render(unsigned input, unsigned output, int width, int height, double seconds,
                            std::string* error) {
  if (!plugin_) {
    *error = "the element was not started on a GL context";
    return false;
  }
  // Reading and clearing in one step means that a Restart arriving just after this is kept for the
  // next frame.
  if (restart_.exchange(false)) instance_.reset();
  if (!instance_) {
    instance_ = hostkit::Instance::Create(plugin_->Library(), width, height, error);
    if (!instance_) return false;
    instance_->SetHostInfo("GStreamer", std::to_string(GST_VERSION_MAJOR) + "." + std::to_string(GST_VERSION_MINOR));
    instance_->Connect();
    // A fresh instance has received none of the values set so far, so the line below has to send
    // all of them, not just the latest changes.
    values_.MarkAllChanged();
  }
  for (const auto& [index, value] : values_.TakeChanges()) instance_->SetParameter(index, value);
  instance_->SetTime(seconds);
  const hostkit::FrameReport report =
      adapter_.Process(*instance_, {input, width, height}, {output, width, height},
                       hostkit::ModuleFrameOptions());
  if (!report.Succeeded()) {
    *error = "the plugin refused a " + std::to_string(width) + "x" + std::to_string(height) +
             " frame";
    return false;
  }
  return true;
}

}  // namespace orvo::gst
