// The FFGL 2.1 binary interface as this project speaks it: basic types,
// function codes, records and constants. Shared by the plugin and the hosting
// library, so both sides agree on every byte.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// Defines the contract between a host and an effect library that may be built separately. Calls go
// through one entry point of type FFPlugMainFunc: the function code picks the operation, the
// FFMixed input holds either a number or a pointer to one of the records below, and the instance
// ID names the instance concerned. The FFMixed that comes back is read according to the same code.
// Numbers, field order and field widths are all part of the contract, and the assertions at the
// end pin the 64-bit layout at compile time.
#define FF_CALL __stdcall
#define FF_EXPORT __declspec(dllexport)
#else
#define FF_CALL
// Keeps the symbol exported even when the library is built with hidden visibility, so the host can
// look it up by name.
#define FF_EXPORT __attribute__((visibility("default")))
#endif

using FFUInt32 = std::uint32_t;
using FFUInt64 = std::uint64_t;
using FFResult = FFUInt32;
using FFInstanceID = void*;

// Nothing in the union records which member is live; the function code decides it. On a 64-bit
// target UIntValue covers four of the eight bytes, so after writing it, do not read or compare
// PointerValue.
union FFMixed {
  FFUInt32 UIntValue;
  void* PointerValue;
};

using FFPlugMainFunc = FFMixed(FF_CALL*)(FFUInt32 functionCode, FFMixed inputValue,
                                         FFInstanceID instanceID);
using PFNLog = void(FF_CALL*)(const char* message);
using FFSetLogCallbackFunc = void(FF_CALL*)(PFNLog callback);

// Function codes.
inline constexpr FFUInt32 FF_GET_INFO = 0;
// These values cross the library boundary, so renumbering one breaks any host or plugin built with
// the old number.
inline constexpr FFUInt32 FF_INITIALISE = 1;
inline constexpr FFUInt32 FF_DEINITIALISE = 2;
inline constexpr FFUInt32 FF_PROCESSFRAME = 3;
inline constexpr FFUInt32 FF_GET_NUM_PARAMETERS = 4;
inline constexpr FFUInt32 FF_GET_PARAMETER_NAME = 5;
inline constexpr FFUInt32 FF_GET_PARAMETER_DEFAULT = 6;
inline constexpr FFUInt32 FF_GET_PARAMETER_DISPLAY = 7;
// The input points to a SetParameterStruct, since one FFMixed cannot hold both the index and the
// value.
inline constexpr FFUInt32 FF_SET_PARAMETER = 8;
inline constexpr FFUInt32 FF_GET_PARAMETER = 9;
inline constexpr FFUInt32 FF_GET_PLUGIN_CAPS = 10;
inline constexpr FFUInt32 FF_INSTANTIATE = 11;
inline constexpr FFUInt32 FF_DEINSTANTIATE = 12;
inline constexpr FFUInt32 FF_GET_EXTENDED_INFO = 13;
inline constexpr FFUInt32 FF_PROCESSFRAMECOPY = 14;
inline constexpr FFUInt32 FF_GET_PARAMETER_TYPE = 15;
inline constexpr FFUInt32 FF_GET_INPUT_STATUS = 16;
// The per-frame drawing call; its input points to a ProcessOpenGLStruct.
inline constexpr FFUInt32 FF_PROCESS_OPENGL = 17;
inline constexpr FFUInt32 FF_INSTANTIATE_GL = 18;
inline constexpr FFUInt32 FF_DEINSTANTIATE_GL = 19;
inline constexpr FFUInt32 FF_SET_TIME = 20;
inline constexpr FFUInt32 FF_CONNECT = 21;
inline constexpr FFUInt32 FF_DISCONNECT = 22;
inline constexpr FFUInt32 FF_RESIZE = 23;
// The codes jump from 23 to 31 here; the gap belongs to the numbering and must not be closed up.
inline constexpr FFUInt32 FF_GET_NUM_PARAMETER_ELEMENTS = 31;
inline constexpr FFUInt32 FF_GET_PARAMETER_USAGE = 32;
inline constexpr FFUInt32 FF_GET_PLUGIN_SHORT_NAME = 33;
inline constexpr FFUInt32 FF_INITIALISE_V2 = 34;
inline constexpr FFUInt32 FF_GET_PARAMETER_ELEMENT_NAME = 35;
inline constexpr FFUInt32 FF_GET_PARAMETER_ELEMENT_VALUE = 36;
inline constexpr FFUInt32 FF_SET_PARAMETER_ELEMENT_VALUE = 37;
inline constexpr FFUInt32 FF_SET_BEATINFO = 38;
inline constexpr FFUInt32 FF_SET_HOSTINFO = 39;
inline constexpr FFUInt32 FF_SET_SAMPLERATE = 40;
// The input points to a GetRangeStruct, which carries the question in and the answer out.
inline constexpr FFUInt32 FF_GET_RANGE = 41;
inline constexpr FFUInt32 FF_GET_THUMBNAIL = 42;
inline constexpr FFUInt32 FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43;
inline constexpr FFUInt32 FF_GET_FILE_PARAMETER_EXTENSION = 44;
inline constexpr FFUInt32 FF_GET_PRAMETER_VISIBILITY = 45;  // sic: the standard's spelling
inline constexpr FFUInt32 FF_GET_PARAMETER_EVENTS = 46;
inline constexpr FFUInt32 FF_GET_NUM_ELEMENT_SEPARATORS = 47;
inline constexpr FFUInt32 FF_GET_SEPARATOR_ELEMENT_INDEX = 48;
inline constexpr FFUInt32 FF_ENABLE_PLUGIN_CAP = 49;
inline constexpr FFUInt32 FF_GET_PARAM_GROUP = 50;
inline constexpr FFUInt32 FF_GET_PARAM_DISPLAY_NAME = 51;

// Results.
inline constexpr FFUInt32 FF_SUCCESS = 0;
// All 32 bits set, so a failure cannot be mistaken for a small count or a flag. Compare it with
// UIntValue, not with the whole union.
inline constexpr FFUInt32 FF_FAIL = 0xFFFFFFFFu;
inline constexpr FFUInt32 FF_TRUE = 1;
// Shares the value 0 with FF_SUCCESS and FF_UNSUPPORTED, so what a 0 means depends on the function
// code that was called.
inline constexpr FFUInt32 FF_FALSE = 0;
inline constexpr FFUInt32 FF_SUPPORTED = 1;
inline constexpr FFUInt32 FF_UNSUPPORTED = 0;

// Plugin types.
inline constexpr FFUInt32 FF_EFFECT = 0;
inline constexpr FFUInt32 FF_SOURCE = 1;
inline constexpr FFUInt32 FF_MIXER = 2;

// Capabilities (codes 10 and 49).
inline constexpr FFUInt32 FF_CAP_16BITVIDEO = 0;
// Capabilities are plain identifiers, not bits: 3 is a capability of its own, not 1 and 2
// combined. Ask about them one at a time.
inline constexpr FFUInt32 FF_CAP_24BITVIDEO = 1;
inline constexpr FFUInt32 FF_CAP_32BITVIDEO = 2;
inline constexpr FFUInt32 FF_CAP_PROCESSFRAMECOPY = 3;
inline constexpr FFUInt32 FF_CAP_PROCESSOPENGL = 4;
inline constexpr FFUInt32 FF_CAP_SET_TIME = 5;
inline constexpr FFUInt32 FF_CAP_MINIMUM_INPUT_FRAMES = 10;
inline constexpr FFUInt32 FF_CAP_MAXIMUM_INPUT_FRAMES = 11;
inline constexpr FFUInt32 FF_CAP_COPYORINPLACE = 15;
inline constexpr FFUInt32 FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16;

// Parameter types (code 15).
inline constexpr FFUInt32 FF_TYPE_BOOLEAN = 0;
// The OBS filter draws this type and FF_TYPE_BOOLEAN alike, as a check box.
inline constexpr FFUInt32 FF_TYPE_EVENT = 1;
inline constexpr FFUInt32 FF_TYPE_RED = 2;
inline constexpr FFUInt32 FF_TYPE_GREEN = 3;
inline constexpr FFUInt32 FF_TYPE_BLUE = 4;
inline constexpr FFUInt32 FF_TYPE_XPOS = 5;
inline constexpr FFUInt32 FF_TYPE_YPOS = 6;
inline constexpr FFUInt32 FF_TYPE_STANDARD = 10;
inline constexpr FFUInt32 FF_TYPE_OPTION = 11;
inline constexpr FFUInt32 FF_TYPE_BUFFER = 12;
inline constexpr FFUInt32 FF_TYPE_INTEGER = 13;
inline constexpr FFUInt32 FF_TYPE_FILE = 14;
// Type numbers are sparse, going from 14 to 100 and then 200, so compare them by name rather than
// index a table with them.
inline constexpr FFUInt32 FF_TYPE_TEXT = 100;
inline constexpr FFUInt32 FF_TYPE_HUE = 200;
inline constexpr FFUInt32 FF_TYPE_SATURATION = 201;
inline constexpr FFUInt32 FF_TYPE_BRIGHTNESS = 202;
inline constexpr FFUInt32 FF_TYPE_ALPHA = 203;

// Parameter usage (code 32) and input status (code 16).
inline constexpr FFUInt32 FF_USAGE_STANDARD = 0;
inline constexpr FFUInt32 FF_USAGE_FFT = 1;
inline constexpr FFUInt32 FF_INPUT_NOTINUSE = 0;
inline constexpr FFUInt32 FF_INPUT_INUSE = 1;

// Parameter event flags (code 46).
inline constexpr FFUInt64 FF_EVENT_FLAG_VISIBILITY = 0x01;
// Unlike the capabilities, these are single bits that can be combined: a changed visibility and
// value together give 0x01 | 0x04 = 0x05.
inline constexpr FFUInt64 FF_EVENT_FLAG_DISPLAY_NAME = 0x02;
inline constexpr FFUInt64 FF_EVENT_FLAG_VALUE = 0x04;
inline constexpr FFUInt64 FF_EVENT_FLAG_ELEMENTS = 0x08;

// A four-character ID fills its array and leaves no room for a terminating zero, and a
// sixteen-character name does the same, so read both by length and not as C strings.
struct PluginInfoStruct {
  FFUInt32 APIMajorVersion;
  FFUInt32 APIMinorVersion;
  char PluginUniqueID[4];
  char PluginName[16];
  FFUInt32 PluginType;
};

struct PluginExtendedInfoStruct {
  FFUInt32 PluginMajorVersion;
  FFUInt32 PluginMinorVersion;
  const char* Description;
  const char* About;
  FFUInt32 FreeFrameExtendedDataSize;
  void* FreeFrameExtendedDataBlock;
};

// On 64-bit targets four bytes of padding follow ParameterNumber, because the union holds a
// pointer and must start at offset 8.
struct SetParameterStruct {
  FFUInt32 ParameterNumber;
  FFMixed NewParameterValue;
};

struct FFGLViewportStruct {
  FFUInt32 x, y, width, height;
};

// Width and Height give the part of the texture that holds the picture, the Hardware pair its
// allocated size. A picture 1920 wide in a texture 2048 wide ends at the coordinate 1920 / 2048 =
// 0.9375, not at 1. Handle is the GL texture name.
struct FFGLTextureStruct {
  FFUInt32 Width;
  FFUInt32 Height;
  FFUInt32 HardwareWidth;
  FFUInt32 HardwareHeight;
  FFUInt32 Handle;
};

// inputTextures points to an array of pointers, not of records, so an input takes two
// dereferences. HostFBO names the host's framebuffer, so that a plugin that binds its own can
// return to it for the final draw.
struct ProcessOpenGLStruct {
  FFUInt32 numInputTextures;
  FFGLTextureStruct** inputTextures;
  FFUInt32 HostFBO;
};

struct SetBeatinfoStruct {
  float bpm;
  float barPhase;
};

struct SetHostinfoStruct {
  const char* name;
  const char* version;
};

struct RangeStruct {
  float min;
  float max;
};

// The caller fills in parameterNumber and the plugin writes range into the same record.
struct GetRangeStruct {
  FFUInt32 parameterNumber;
  RangeStruct range;
};

// The caller supplies the memory at address, and maxToWrite limits how much the plugin may put
// there.
struct StringBufferStruct {
  char* address;
  FFUInt32 maxToWrite;
};

struct GetStringStruct {
  FFUInt32 parameterNumber;
  StringBufferStruct stringBuffer;
};

struct GetThumbnailStruct {
  FFUInt32 width;
  FFUInt32 height;
  void* rgbaPixelBuffer;
};

// Reading an element's name and reading its value need the same pair of indexes, hence the alias
// below.
struct GetParameterElementNameStruct {
  FFUInt32 ParameterNumber;
  FFUInt32 ElementNumber;
};
using GetParameterElementValueStruct = GetParameterElementNameStruct;

struct SetParameterElementValueStruct {
  FFUInt32 ParameterNumber;
  FFUInt32 ElementNumber;
  FFMixed NewParameterValue;
};

// The flags are 64 bits wide, so on 64-bit targets they start at offset 8, after four bytes of
// padding.
struct ParamEventStruct {
  FFUInt32 ParameterNumber;
  FFUInt64 eventFlags;
};

struct GetParamEventsStruct {
  FFUInt32 numEvents;
  ParamEventStruct* events;
};

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
// Checked on 64-bit targets only, as pointer size and alignment change these numbers elsewhere. A
// failure here means the binary layout has moved: undo the field change rather than adjust the
// number.
static_assert(sizeof(FFMixed) == 8 && alignof(FFMixed) == 8, "FFMixed");
// 4 + 4 + 4 + 16 + 4 = 32 bytes, with no padding.
static_assert(sizeof(PluginInfoStruct) == 32, "PluginInfoStruct");
static_assert(offsetof(PluginInfoStruct, PluginUniqueID) == 8, "PluginInfoStruct");
static_assert(offsetof(PluginInfoStruct, PluginName) == 12, "PluginInfoStruct");
static_assert(offsetof(PluginInfoStruct, PluginType) == 28, "PluginInfoStruct");
// 4 + 4 + 8 + 8 + 4, then 4 of padding before the last pointer's 8, makes 40.
static_assert(sizeof(PluginExtendedInfoStruct) == 40, "PluginExtendedInfoStruct");
static_assert(offsetof(PluginExtendedInfoStruct, Description) == 8, "PluginExtendedInfoStruct");
static_assert(offsetof(PluginExtendedInfoStruct, About) == 16, "PluginExtendedInfoStruct");
static_assert(offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataSize) == 24,
              "PluginExtendedInfoStruct");
static_assert(offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataBlock) == 32,
              "PluginExtendedInfoStruct");
static_assert(sizeof(SetParameterStruct) == 16, "SetParameterStruct");
static_assert(offsetof(SetParameterStruct, NewParameterValue) == 8, "SetParameterStruct");
static_assert(sizeof(FFGLViewportStruct) == 16, "FFGLViewportStruct");
static_assert(sizeof(FFGLTextureStruct) == 20 && alignof(FFGLTextureStruct) == 4,
              "FFGLTextureStruct");
static_assert(offsetof(FFGLTextureStruct, Handle) == 16, "FFGLTextureStruct");
// The fields end at byte 20; the pointer's 8-byte alignment rounds the size up to 24.
static_assert(sizeof(ProcessOpenGLStruct) == 24, "ProcessOpenGLStruct");
static_assert(offsetof(ProcessOpenGLStruct, inputTextures) == 8, "ProcessOpenGLStruct");
static_assert(offsetof(ProcessOpenGLStruct, HostFBO) == 16, "ProcessOpenGLStruct");
static_assert(sizeof(SetBeatinfoStruct) == 8, "SetBeatinfoStruct");
static_assert(sizeof(SetHostinfoStruct) == 16, "SetHostinfoStruct");
static_assert(sizeof(RangeStruct) == 8, "RangeStruct");
// All members are four bytes wide, so there is no padding and range starts at 4, not 8.
static_assert(sizeof(GetRangeStruct) == 12 && alignof(GetRangeStruct) == 4, "GetRangeStruct");
static_assert(offsetof(GetRangeStruct, range) == 4, "GetRangeStruct");
static_assert(sizeof(StringBufferStruct) == 16, "StringBufferStruct");
static_assert(offsetof(StringBufferStruct, maxToWrite) == 8, "StringBufferStruct");
// The nested record holds a pointer, so it starts at 8 and its 16 bytes bring the total to 24.
static_assert(sizeof(GetStringStruct) == 24, "GetStringStruct");
static_assert(offsetof(GetStringStruct, stringBuffer) == 8, "GetStringStruct");
static_assert(sizeof(GetThumbnailStruct) == 16, "GetThumbnailStruct");
static_assert(sizeof(GetParameterElementNameStruct) == 8, "GetParameterElementNameStruct");
static_assert(sizeof(SetParameterElementValueStruct) == 16, "SetParameterElementValueStruct");
static_assert(offsetof(SetParameterElementValueStruct, NewParameterValue) == 8,
              "SetParameterElementValueStruct");
static_assert(sizeof(ParamEventStruct) == 16, "ParamEventStruct");
static_assert(offsetof(ParamEventStruct, eventFlags) == 8, "ParamEventStruct");
static_assert(sizeof(GetParamEventsStruct) == 16, "GetParamEventsStruct");
static_assert(offsetof(GetParamEventsStruct, events) == 8, "GetParamEventsStruct");
#endif
