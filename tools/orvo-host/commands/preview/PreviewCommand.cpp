// orvo-host preview: a window showing the input through the plugin as it
// plays, with a panel holding a control per parameter. The plugin renders in
// the window's own GL 4.1 core context; each output is read back, laid over a
// checkerboard (so transparent parts show) and shown at the window's top
// left, 1:1 or scaled down to fit beside the panel. The window never exceeds
// the monitor's work area; it is made tall enough for every control.
// Escape or Ctrl+Q closes it, F11 or F switches full screen.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define ORVO_LEAK_CHECKED 1
#endif

#include "animation/Animation.h"
#include "commands/Commands.h"
#include "animation/DebrisNote.h"
#include "HostError.h"
#include "commands/InputSelection.h"
#include "media/MediaWriter.h"
#include "ParameterDescriptions.h"
#include "animation/Preset.h"
#include "commands/preview/PreviewKeys.h"
#include "text/TextWrap.h"

namespace orvohost {

namespace {

constexpr int kPanelWidth = 360;
constexpr int kMinimumHeight = 560;
constexpr double kDemoSeconds = 4.0;
// Lines of the debris note when it shows (wrapped at the panel's width).
constexpr int kNoteLines = 5;

// Under the leak checker, leaks are looked for before glfwTerminate: Mesa's GLX
// driver (swrast_dri.so) keeps a heap of two 56-byte blocks in its own data
// until glfwTerminate unloads it, after which nothing points to them and no
// frame of their stack can be named. All the preview made in the window's
// context is gone by then; the input reader and the loaded plugin, which
// outlive the window, are leak-checked at exit by every render run.
void CheckLeaksWhileTheDriverIsLoaded() {
#ifdef ORVO_LEAK_CHECKED
  __lsan_do_leak_check();
#endif
}

// The panel's height for `parameters` controls with Dear ImGui's default font
// and spacing: the title bar, three rows of buttons and figures, the status
// line, the keys, a separator, a row per control and room for the debris note.
int PanelHeight(std::size_t parameters) {
  const ImGuiStyle style;
  const float font = 13.0f;  // the built-in font's size
  const float frame = font + 2 * style.FramePadding.y;
  const float row = frame + style.ItemSpacing.y;
  const float text = font + style.ItemSpacing.y;
  const float height = frame + 2 * style.WindowPadding.y + 2 * row + 3 * text +
                       style.ItemSpacing.y + static_cast<float>(parameters) * row +
                       kNoteLines * text;
  return static_cast<int>(std::ceil(height));
}

// The window and Dear ImGui, torn down after everything made in its context.
class PreviewWindow {
 public:
  // Room for the picture and the panel, within the primary monitor's work area.
  PreviewWindow(int pictureWidth, int pictureHeight, int panelHeight) {
    if (!glfwInit()) throw HostError("cannot open a window: no display (is DISPLAY set?)");
    int width = pictureWidth + kPanelWidth;
    int height = std::max({pictureHeight, panelHeight, kMinimumHeight});
    int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor())
      glfwGetMonitorWorkarea(monitor, &areaX, &areaY, &areaWidth, &areaHeight);
    if (areaWidth > 0 && areaHeight > 0) {
      width = std::min(width, areaWidth);
      height = std::min(height, areaHeight);
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window_ = glfwCreateWindow(width, height, "orvo-host preview", nullptr, nullptr);
    if (!window_) {
      glfwTerminate();
      throw HostError("cannot open a window with an OpenGL 4.1 core context");
    }
    // The window manager's frame must fit too: shrink by it and place the
    // window inside the work area.
    int left = 0, top = 0, right = 0, bottom = 0;
    glfwGetWindowFrameSize(window_, &left, &top, &right, &bottom);
    if (areaWidth > 0 && areaHeight > 0) {
      width = std::min(width, areaWidth - left - right);
      height = std::min(height, areaHeight - top - bottom);
      glfwSetWindowSize(window_, std::max(1, width), std::max(1, height));
      glfwSetWindowPos(window_, areaX + left, areaY + top);
    }
    glfwShowWindow(window_);
    // Installed before Dear ImGui's callbacks, which call it in turn.
    glfwSetWindowUserPointer(window_, this);
    glfwSetKeyCallback(window_, [](GLFWwindow* window, int key, int, int action, int mods) {
      if (action != GLFW_PRESS) return;
      auto* self = static_cast<PreviewWindow*>(glfwGetWindowUserPointer(window));
      // A slider taking typed text or an open list keeps Escape and letters.
      const bool typing = ImGui::GetIO().WantTextInput ||
                          ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
      const PreviewKey pressed = PreviewKeyAction(key, mods, typing);
      if (pressed != PreviewKey::None) self->pressed_ = pressed;
    });
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(1);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini left in the user's folder
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window_, true);
    ImGui_ImplOpenGL3_Init("#version 410");
  }
  ~PreviewWindow() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window_);
    CheckLeaksWhileTheDriverIsLoaded();
    glfwTerminate();
  }
  GLFWwindow* Handle() const { return window_; }

  // The last key press that does something, then None until the next.
  PreviewKey TakeKey() { return std::exchange(pressed_, PreviewKey::None); }

  // Full screen on the primary monitor, or back to the window as it was.
  void ToggleFullScreen() {
    if (glfwGetWindowMonitor(window_)) {
      glfwSetWindowMonitor(window_, nullptr, windowed_[0], windowed_[1], windowed_[2],
                           windowed_[3], 0);
      return;
    }
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!mode) return;
    glfwGetWindowPos(window_, &windowed_[0], &windowed_[1]);
    glfwGetWindowSize(window_, &windowed_[2], &windowed_[3]);
    glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
  }

 private:
  GLFWwindow* window_ = nullptr;
  PreviewKey pressed_ = PreviewKey::None;
  int windowed_[4] = {0, 0, 0, 0};  // x, y, width, height before full screen
};

// The texture showing the picture; deleted while the window's context is current.
class DisplayTexture {
 public:
  ~DisplayTexture() {
    if (texture_) glDeleteTextures(1, &texture_);
  }
  void Show(const Image& opaque) {
    if (!texture_) {
      glGenTextures(1, &texture_);
      glBindTexture(GL_TEXTURE_2D, texture_);
      // Linear: exact at 1:1 (texel centres), smooth when scaled down.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, opaque.width, opaque.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, opaque.rgba.data());
    width_ = opaque.width;
    height_ = opaque.height;
  }
  // At the top left of an area of width x height: 1:1 when it fits, else
  // scaled down to fit whole; returns the scale.
  double Draw(int width, int height) const {
    if (!texture_ || width < 1 || height < 1) return 1.0;
    const double scale =
        std::min({1.0, static_cast<double>(width) / width_, static_cast<double>(height) / height_});
    const float shownWidth = std::max(1.0f, std::floor(static_cast<float>(width_ * scale)));
    const float shownHeight = std::max(1.0f, std::floor(static_cast<float>(height_ * scale)));
    ImGui::GetBackgroundDrawList()->AddImage(
        reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture_)), ImVec2(0, 0),
        ImVec2(shownWidth, shownHeight));
    return scale;
  }

 private:
  GLuint texture_ = 0;
  int width_ = 0, height_ = 0;
};

// A name that does not exist yet: stem-0001.ext, stem-0002.ext, ...
std::string FreeName(const std::string& stem, const std::string& extension) {
  for (int i = 1;; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s-%04d%s", stem.c_str(), i, extension.c_str());
    if (!std::filesystem::exists(name)) return name;
  }
}

Image Screenshot(GLFWwindow* window) {
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  Image shot(width, height, false);
  std::vector<uint8_t> rows(shot.rgba.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(rows.data() + (height - 1 - y) * stride, stride, shot.rgba.data() + y * stride);
  for (std::size_t i = 3; i < shot.rgba.size(); i += 4) shot.rgba[i] = 255;
  return shot;
}

class Preview {
 public:
  Preview(PluginHost& host, const PreviewOptions& options)
      : host_(host),
        options_(options),
        plan_(PlanParameters(host, options.preset, options.params, options.ease, options.bpm)),
        input_(SelectInput(options.in, kDemoSeconds)),
        window_(input_.width, input_.height, PanelHeight(host.Catalogue().Parameters().size())) {
    for (const auto& text : options.sets) sets_.push_back(ParseAssignment(text));
    host_.Validate(sets_);
    host_.AdoptCurrentContext();
    // A scripted run ignores the pointer, so that wherever it rests no
    // tooltip or hover lands in the screenshot.
    if (options.frames > 0) ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouse;
    runner_ = std::make_unique<FrameRunner>(host_, input_.width, input_.height, plan_.constants);
    runner_->SetFit(options.in.fit);
    // --set goes through the same path as the panel's controls.
    for (const auto& set : sets_) SetControl(set.name, set.value);
    PrintNote(DebrisNote(runner_->Instance(), plan_, options.in.start, input_.source->IsOpaque()));
    ReadControls();
  }

  int Run() {
    using Clock = std::chrono::steady_clock;
    auto nextFrame = Clock::now();
    while (!glfwWindowShouldClose(window_.Handle())) {
      glfwPollEvents();
      const PreviewKey key = window_.TakeKey();
      if (key == PreviewKey::Quit) break;
      if (key == PreviewKey::FullScreen) window_.ToggleFullScreen();
      const bool scripted = options_.frames > 0;
      if (!scripted && playing_ && Clock::now() < nextFrame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else if (playing_ || step_ || !rendered_) {
        RenderNext();
        step_ = false;
        nextFrame = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(1.0 / input_.fps));
      } else if (rerender_) {
        RenderHeld();
      }
      rerender_ = false;
      DrawFrame();
      if (scripted && done_ >= options_.frames) {
        if (!options_.screenshot.empty())
          WritePng(options_.screenshot, Screenshot(window_.Handle()));
        int width = 0, height = 0;
        glfwGetWindowSize(window_.Handle(), &width, &height);
        std::printf("preview: %ld frames, last %.1f ms; window %dx%d, picture at %.0f%%, %s\n",
                    done_, frameMs_, width, height, 100.0 * pictureScale_,
                    panelScrolls_ ? "panel scrolls" : "every control in view");
        break;
      }
      glfwSwapBuffers(window_.Handle());
    }
    runner_.reset();  // GL objects go while the window's context is current
    display_ = DisplayTexture();
    return 0;
  }

 private:
  void RenderNext() {
    if (!input_.source->Next(&frame_)) {
      // Loop: the input again from its start.
      input_ = SelectInput(options_.in, kDemoSeconds);
      if (!input_.source->Next(&frame_)) throw HostError("the input gave no frame to show");
      loopStart_ = done_;
    }
    seconds_ = options_.in.start + (done_ - loopStart_) / input_.fps;
    ++done_;
    RenderHeld();
  }

  void RenderHeld() {
    const auto start = std::chrono::steady_clock::now();
    plan_.Apply(runner_->Instance(), seconds_ - options_.in.start, seconds_);
    output_ = runner_->Render(frame_, seconds_);
    frameMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rendered_ = true;
    ShowPicture();
  }

  void ShowPicture() {
    const Image& shown =
        before_ ? Resized(ToPremultiplied(frame_), input_.width, input_.height) : output_;
    display_.Show(OverCheckerboard(shown));
  }

  void SetControl(const std::string& name, const std::string& value) {
    std::string error;
    if (!runner_->Instance().SetParameter(name, value, &error)) throw HostError(error);
  }

  void ReadControls() {
    values_.clear();
    for (const auto& parameter : host_.Catalogue().Parameters())
      values_.push_back(
          runner_->Instance().GetParameter(parameter.index).value_or(parameter.defaultValue));
  }

  void DrawFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    int windowWidth = 0, windowHeight = 0;
    glfwGetWindowSize(window_.Handle(), &windowWidth, &windowHeight);
    pictureScale_ = display_.Draw(windowWidth - kPanelWidth, windowHeight);
    DrawPanel();
    ImGui::Render();
    int width = 0, height = 0;
    glfwGetFramebufferSize(window_.Handle(), &width, &height);
    // The frame's read-back leaves the host framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0.08f, 0.08f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  }

  void DrawPanel() {
    int width = 0, height = 0;
    glfwGetWindowSize(window_.Handle(), &width, &height);
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(width - kPanelWidth), 0));
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, static_cast<float>(height)));
    ImGui::Begin(host_.Catalogue().Size() ? "Parameters" : "Preview", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    if (ImGui::Button(playing_ ? "Pause" : "Play")) playing_ = !playing_;
    ImGui::SameLine();
    if (ImGui::Button("Step")) step_ = true, playing_ = false;
    ImGui::SameLine();
    if (ImGui::Checkbox("Before", &before_)) ShowPicture();
    ImGui::Text("frame %ld  %.2f s  %.1f ms  picture %.0f%%", done_, seconds_, frameMs_,
                100.0 * pictureScale_);
    if (ImGui::Button("Save preset")) {
      const std::string path =
          options_.savePreset.empty() ? FreeName("orvo-preset", ".json") : options_.savePreset;
      SavePreset(path, host_, runner_->Instance());
      status_ = "saved " + path;
    }
    ImGui::SameLine();
    if (ImGui::Button("Save frame")) {
      const std::string path = FreeName("orvo-frame", ".png");
      WritePng(path, ToStraight(output_));
      status_ = "saved " + path;
    }
    if (!status_.empty()) ImGui::TextUnformatted(status_.c_str());
    ImGui::TextDisabled("%s", kPreviewKeysHelp);
    ImGui::Separator();
    ImGui::PushItemWidth(170);
    const auto& parameters = host_.Catalogue().Parameters();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      DrawControl(parameters[i], &values_[i]);
      // The debris note goes under the last debris control.
      if (parameters[i].name == "Material") DrawDebrisNote();
    }
    ImGui::PopItemWidth();
    panelScrolls_ = ImGui::GetScrollMaxY() > 0.0f;
    ImGui::End();
  }

  void DrawDebrisNote() {
    const std::string note = DebrisNote(runner_->Instance(), input_.source->IsOpaque());
    if (note.empty()) return;
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.75f, 0.3f, 1.0f));
    // Broken at spaces only: Dear ImGui's own wrapping may break between a
    // closing quote and the comma after it.
    const auto widthOf = [](std::string_view text) {
      return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
    };
    for (const std::string& line :
         WrapAtSpaces(note, ImGui::GetContentRegionAvail().x, widthOf))
      ImGui::TextUnformatted(line.c_str());
    ImGui::PopStyleColor();
  }

  void DrawControl(const hostkit::ParameterInfo& parameter, float* value) {
    const std::string label = parameter.displayName + "##" + parameter.name;
    bool changed = false;
    if (parameter.IsOption()) {
      const std::string current = parameter.LabelFor(*value);
      if (ImGui::BeginCombo(label.c_str(), current.c_str())) {
        for (const auto& option : parameter.options)
          if (ImGui::Selectable(option.label.c_str(), option.value == *value)) {
            *value = option.value;
            changed = true;
          }
        ImGui::EndCombo();
      }
    } else {
      changed =
          ImGui::SliderFloat(label.c_str(), value, parameter.minimum, parameter.maximum, "%.3f");
    }
    const std::string description = hostkit::ParameterDescription(pluginId_, parameter.name);
    if (!description.empty() && ImGui::IsItemHovered()) {
      ImGui::BeginTooltip();
      ImGui::PushTextWrapPos(kPanelWidth);
      ImGui::TextUnformatted(description.c_str());
      ImGui::PopTextWrapPos();
      ImGui::EndTooltip();
    }
    if (changed) {
      runner_->Instance().SetParameter(parameter.index, *value);
      rerender_ = !playing_;
    }
  }

  PluginHost& host_;
  const PreviewOptions& options_;
  ParamPlan plan_;
  SelectedInput input_;
  PreviewWindow window_;
  std::vector<ParamAssignment> sets_;
  std::unique_ptr<FrameRunner> runner_;
  DisplayTexture display_;
  std::vector<float> values_;
  Image frame_, output_;
  std::string status_;
  double seconds_ = 0.0;
  double frameMs_ = 0.0;
  double pictureScale_ = 1.0;
  bool panelScrolls_ = false;
  std::string pluginId_ = host_.Plugin().Info() ? host_.Plugin().Info()->uniqueId : "";
  long done_ = 0;
  long loopStart_ = 0;
  bool playing_ = true;
  bool step_ = false;
  bool before_ = false;
  bool rendered_ = false;
  bool rerender_ = false;
};

}  // namespace

int RunPreview(PluginHost& host, const PreviewOptions& options) {
  if (options.frames < 0) throw HostError("--frames must not be negative");
  if (!options.screenshot.empty())
    CheckOutputs({options.screenshot}, InputFiles(options.in.input), options.overwrite);
  Preview preview(host, options);
  return preview.Run();
}

}  // namespace orvohost
