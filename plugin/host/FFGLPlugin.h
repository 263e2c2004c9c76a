// Host state of one plugin instance and the virtual operations the entry
// point dispatches to.
#pragma once

#include <cmath>
#include <string>

#include "host/FFGLPluginManager.h"

// Adds the state a host sets on one instance to the parameter catalogue. The pure virtual
// operations are what a concrete plugin must supply; the others have defaults that store the value
// or give a fixed or simple answer, so an override that still wants the accessors below to follow
// has to call the base version.
class CFFGLPlugin : public CFFGLPluginManager {
 public:
  CFFGLPlugin() = default;
  // Virtual through the base class, so the instance registry can destroy a concrete plugin by a
  // CFFGLPlugin pointer.
  ~CFFGLPlugin() override = default;
  CFFGLPlugin(const CFFGLPlugin&) = delete;
  CFFGLPlugin& operator=(const CFFGLPlugin&) = delete;

  virtual FFResult InitGL(const FFGLViewportStruct* viewport) = 0;
  virtual FFResult DeInitGL() = 0;
  virtual const char* GetParameterDisplay(FFUInt32 index) = 0;
  virtual FFResult SetFloatParameter(FFUInt32 index, float value) = 0;
  virtual FFResult SetTextParameter(FFUInt32 index, const char* value) = 0;
  virtual float GetFloatParameter(FFUInt32 index) = 0;
  virtual const char* GetTextParameter(FFUInt32 index) = 0;
  virtual FFResult ProcessOpenGL(ProcessOpenGLStruct* frame) = 0;
  // A non-finite time is kept, so that frames until the next finite one are
  // refused (they take no step), and answered with FF_FAIL.
  virtual FFResult SetTime(double time) {
    hostTime_ = time;
    return std::isfinite(time) ? FF_SUCCESS : FF_FAIL;
  }
  virtual void SetBeatInfo(float bpm, float barPhase) {
    bpm_ = bpm;
    barPhase_ = barPhase;
  }
  virtual void SetHostInfo(const char* name, const char* version) {
    // Null becomes an empty text, since a std::string must not be built from null.
    hostName_ = name ? name : "";
    hostVersion_ = version ? version : "";
  }
  virtual void SetSampleRate(FFUInt32 rate) { sampleRate_ = rate; }
  virtual FFResult GetInputStatus(FFUInt32 index) {
    // Indices count from 0: with a maximum of 1, index 0 is in use and index 1 fails.
    return index < GetMaxInputs() ? FF_INPUT_INUSE : FF_FAIL;
  }
  virtual const char* GetShortName() { return nullptr; }
  virtual FFResult Connect() { return FF_SUCCESS; }
  virtual FFResult Disconnect() { return FF_SUCCESS; }
  virtual FFResult Resize(const FFGLViewportStruct* viewport) {
    // Needs a non-null viewport; the struct is copied, so the host's may go afterwards.
    viewport_ = *viewport;
    return FF_SUCCESS;
  }

  const FFGLViewportStruct& Viewport() const { return viewport_; }
  float Bpm() const { return bpm_; }
  float BarPhase() const { return barPhase_; }
  double HostTime() const { return hostTime_; }
  FFUInt32 SampleRate() const { return sampleRate_; }
  const std::string& HostName() const { return hostName_; }
  const std::string& HostVersion() const { return hostVersion_; }
  bool IsConnected() const { return connected_; }
  // The default Connect and Disconnect leave this flag alone, so the caller records the state
  // here.
  void SetConnected(bool connected) { connected_ = connected; }

 protected:
  FFGLViewportStruct viewport_{0, 0, 0, 0};

 private:
  float bpm_ = 120.0f;
  float barPhase_ = 0.0f;
  std::string hostName_;
  std::string hostVersion_;
  double hostTime_ = 0.0;
  FFUInt32 sampleRate_ = 0;
  bool connected_ = false;
};
