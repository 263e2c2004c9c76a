// Windows: a hidden window whose device context carries a WGL OpenGL 4.1 core
// context, made with wglCreateContextAttribsARB (found through a short-lived
// legacy context, as WGL requires).
#include "GLContext.h"

#include <GL/glew.h>

#include <utility>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace hostkit {
namespace {

constexpr int kContextMajorVersion = 0x2091;  // WGL_CONTEXT_MAJOR_VERSION_ARB
constexpr int kContextMinorVersion = 0x2092;  // WGL_CONTEXT_MINOR_VERSION_ARB
constexpr int kContextProfileMask = 0x9126;   // WGL_CONTEXT_PROFILE_MASK_ARB
constexpr int kContextCoreProfile = 0x0001;   // WGL_CONTEXT_CORE_PROFILE_BIT_ARB
using CreateContextAttribsFn = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

const wchar_t kWindowClass[] = L"OrvoHostkitGL";

// Registering the same class name twice fails, so the static runs it once per process and later
// calls get the first answer, a failure included. CS_OWNDC gives each window a device context of
// its own, which keeps its pixel format for the window's life.
bool RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassW(&windowClass) != 0;
  }();
  return registered;
}

// Must run before any context is made on this device context, and Windows accepts a pixel format
// only once per window. ChoosePixelFormat returns the nearest match rather than an exact one, and
// 0 when it fails.
bool SetPixelFormatFor(HDC dc) {
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cAlphaBits = 8;
  format.iLayerType = PFD_MAIN_PLANE;
  const int index = ChoosePixelFormat(dc, &format);
  return index != 0 && SetPixelFormat(dc, index, &format);
}

// The core context, made with the extension entry point that only a current
// legacy context can hand out.
HGLRC CreateCoreContext(HDC dc, HGLRC shareWith) {
  HGLRC legacy = wglCreateContext(dc);
  if (!legacy) return nullptr;
  HGLRC core = nullptr;
  // wglGetProcAddress answers only while a context is current. If this fails, or the entry point
  // is absent, core stays null and the legacy context is still deleted.
  if (wglMakeCurrent(dc, legacy)) {
    const auto createContextAttribs = reinterpret_cast<CreateContextAttribsFn>(
        reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    // Name and value pairs, closed by the single 0.
    const int attribs[] = {kContextMajorVersion, 4, kContextMinorVersion, 1, kContextProfileMask,
                           kContextCoreProfile,  0};
    if (createContextAttribs) core = createContextAttribs(dc, shareWith, attribs);
    // Leaves the thread with no current context, whatever was current before; Activate later makes
    // the core one current.
    wglMakeCurrent(nullptr, nullptr);
  }
  wglDeleteContext(legacy);
  return core;
}

}  // namespace

std::unique_ptr<GLContext> GLContext::Create(std::string* error, const GLContext* shareWith) {
  if (!RegisterWindowClass()) return Refuse(error, "the GL window class cannot be registered");
  // Each handle goes into result as soon as it exists, so a refusal at any later step lets the
  // destructor free exactly what was made.
  std::unique_ptr<GLContext> result(new GLContext());
  HWND window = CreateWindowExW(0, kWindowClass, L"hostkit", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) return Refuse(error, "no hidden window for the GL context");
  result->window_ = window;
  HDC dc = GetDC(window);
  result->display_ = dc;
  if (!dc || !SetPixelFormatFor(dc))
    return Refuse(error, "no OpenGL pixel format for the hidden window");
  HGLRC context =
      CreateCoreContext(dc, shareWith ? static_cast<HGLRC>(shareWith->context_) : nullptr);
  if (!context)
    return Refuse(error, "no OpenGL 4.1 core context can be created (wglCreateContextAttribsARB)");
  result->context_ = context;
  return Activate(std::move(result), error);
}

// Takes things down in reverse order: the context, then the device context, which needs its
// window, then the window. Windows lets only the thread that created a window destroy it, so the
// object must die on its creating thread. Handles left null by a failed Create are skipped.
GLContext::~GLContext() {
  if (context_) {
    // True only when the context is current on this thread; another one that is current is left
    // alone.
    if (wglGetCurrentContext() == static_cast<HGLRC>(context_)) ReleaseCurrent();
    wglDeleteContext(static_cast<HGLRC>(context_));
  }
  if (window_) {
    if (display_) ReleaseDC(static_cast<HWND>(window_), static_cast<HDC>(display_));
    DestroyWindow(static_cast<HWND>(window_));
  }
}

bool GLContext::MakeCurrent() {
  return wglMakeCurrent(static_cast<HDC>(display_), static_cast<HGLRC>(context_)) != FALSE;
}

void GLContext::ReleaseCurrent() { wglMakeCurrent(nullptr, nullptr); }

}  // namespace hostkit
