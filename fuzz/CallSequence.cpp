/*
 * Decodes a byte string into at most 256 plugMain calls and makes them one after another. Each
 * round reads a function code, an instance handle and an input shaped for that code, in that
 * order, from one Reader; how many bytes a round takes does not depend on the plugin's answers.
 * Records live in Blocks until the sequence ends, while Handles follows which instances the plugin
 * has made and let go, so that later calls can present either kind. Instances still live after the
 * last round are de-instantiated before the records are freed.
 */
#include "CallSequence.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// Must agree with the plugin's own definition: C linkage carries no parameter types, so the linker
// would not notice a mismatch.
extern "C" FFMixed plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);

namespace orvo::fuzz {
namespace {

// AnyIndex treats 0..21 as the valid indices. If this falls behind the plugin's real count, the
// parameters above it are reached only through the choices meant for out-of-range indices, and so
// far less often.
constexpr FFUInt32 kParameterCount = 22;
constexpr int kMaxCostlyCalls = 8;

// Reads the input front to back, so that a seed file reads as the calls it
// makes (fuzz/make_seeds.py writes them); past the end every read gives 0.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t remaining_bytes() const { return size_ - at_; }
  template <typename T>
  T ConsumeIntegral() {
    T value{};
    std::uint8_t bytes[sizeof(T)] = {};
    // When fewer than sizeof(T) bytes remain, takes those and leaves the missing high bytes zero:
    // a lone final byte 5 read as a 32-bit value gives 5.
    for (std::size_t i = 0; i < sizeof(T) && at_ < size_; ++i) bytes[i] = data_[at_++];
    std::memcpy(&value, bytes, sizeof(T));  // little-endian, as on every host this runs on
    return value;
  }
  // One byte chooses among up to 256 values, four bytes among more.
  template <typename T>
  T ConsumeIntegralInRange(T lo, T hi) {
    // Needs lo <= hi. The remainder folds the raw value into the range: for 0..7 the span is 7,
    // one byte is read, and a byte of 10 gives 10 % 8 = 2.
    const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
    const std::uint64_t raw =
        span < 256 ? ConsumeIntegral<std::uint8_t>() : ConsumeIntegral<std::uint32_t>();
    return static_cast<T>(static_cast<std::uint64_t>(lo) + raw % (span + 1));
  }
  bool ConsumeBool() { return ConsumeIntegral<std::uint8_t>() & 1; }
  // A value in lo..hi from 16 bits.
  template <typename T>
  T ConsumeFloatingPointInRange(T lo, T hi) {
    // Both ends can be reached: raw 0 gives lo and 65535 gives hi. Over -2..12, raw 13107 is a
    // fifth of the way, about 0.8.
    return lo +
           (hi - lo) * static_cast<T>(ConsumeIntegral<std::uint16_t>()) / static_cast<T>(65535);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Heap blocks of exactly the bytes asked for, alive until the sequence ends:
// the plugin may keep nothing of them, but answers may point into its own.
class Blocks {
 public:
  template <typename T>
  T* Make(const T& value) {
    // Copies the value's bytes without constructing a T, so it suits trivially copyable types
    // only.
    auto* p = static_cast<T*>(Raw(sizeof(T)));
    std::memcpy(static_cast<void*>(p), &value, sizeof(T));
    return p;
  }
  void* Raw(std::size_t bytes) {
    // Each block is an allocation of its own, so the vector can grow without moving memory already
    // handed out. A request for 0 bytes still gets a one-byte block.
    blocks_.push_back(std::make_unique<std::uint8_t[]>(bytes ? bytes : 1));
    return blocks_.back().get();
  }

 private:
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
};

// Six of the eight choices stay in 0..51, one gives 52..200 and one any 32-bit value. Past the end
// of the input the selector and the value both read as 0, which gives code 0.
FFUInt32 AnyCode(Reader& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return in.ConsumeIntegral<FFUInt32>();  // unknown and huge codes
    case 1: return in.ConsumeIntegralInRange<FFUInt32>(52, 200);
    default: return in.ConsumeIntegralInRange<FFUInt32>(0, 51);
  }
}

// Four of the six choices give an index in 0..21. The others lie just past the end (22..30), at
// the very top of the unsigned range, where adding a little wraps round to 0, or anywhere at all.
FFUInt32 AnyIndex(Reader& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: return kParameterCount + in.ConsumeIntegralInRange<FFUInt32>(0, 8);
    case 1: return std::numeric_limits<FFUInt32>::max() - in.ConsumeIntegralInRange<FFUInt32>(0, 2);
    case 2: return in.ConsumeIntegral<FFUInt32>();
    default: return in.ConsumeIntegralInRange<FFUInt32>(0, kParameterCount - 1);
  }
}

float AnyFloat(Reader& in) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  static const float kOdd[] = {std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::quiet_NaN(),
                               kInf,
                               -kInf,
                               std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::denorm_min(),
                               -std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::min(),
                               -1.0f,
                               0.0f,
                               -0.0f,
                               0.5f,
                               1.0f,
                               2.0f,
                               11.0f,
                               1e9f};
  // Two of the four choices take an edge value from the table, one takes raw bits, which can form
  // any float, NaNs with unusual payloads included, and one an ordinary value in -2..12.
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: {
      const FFUInt32 bits = in.ConsumeIntegral<FFUInt32>();
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    case 1: return in.ConsumeFloatingPointInRange<float>(-2.0f, 12.0f);
    default: return kOdd[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kOdd) - 1)];
  }
}

double AnyDouble(Reader& in) {
  static const double kOdd[] = {std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min(),
                                -1.0,
                                0.0,
                                1e12,
                                4096.0};
  if (in.ConsumeBool()) return kOdd[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kOdd) - 1)];
  return in.ConsumeFloatingPointInRange<double>(-10.0, 100.0);
}

FFMixed FloatValue(float value) {
  FFMixed m{};
  std::memcpy(&m.UIntValue, &value, sizeof value);
  return m;
}

FFUInt32 AnyExtent(Reader& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 0xFFFFFFFFu;
    case 3: return 1u << in.ConsumeIntegralInRange<int>(12, 31);  // 4096 and up
    default: return in.ConsumeIntegralInRange<FFUInt32>(2, 64);
  }
}

FFUInt32 Capped(FFUInt32 extent, unsigned maxExtent) {
  // With maxExtent 64, 4096 and 65535 become 64, while 65536 and 0xFFFFFFFF pass unchanged, as do
  // 0 and 1. A maxExtent of 0 turns the cap off.
  return maxExtent > 0 && extent > maxExtent && extent <= 65535u ? maxExtent : extent;
}

FFGLViewportStruct AnyViewport(Reader& in, unsigned maxExtent) {
  FFGLViewportStruct v{};
  if (in.ConsumeBool()) {
    v.x = in.ConsumeIntegralInRange<FFUInt32>(0, 8);
    v.y = in.ConsumeIntegralInRange<FFUInt32>(0, 8);
  }
  v.width = Capped(AnyExtent(in), maxExtent);
  v.height = Capped(AnyExtent(in), maxExtent);
  return v;
}

// A string buffer: none, one of exactly the size it claims (0 to oversized),
// or one that claims nothing.
StringBufferStruct AnyStringBuffer(Reader& in, Blocks& blocks) {
  StringBufferStruct buffer{};
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return buffer;  // null address
    case 1: buffer.maxToWrite = in.ConsumeIntegralInRange<FFUInt32>(0, 4); break;
    case 2: buffer.maxToWrite = in.ConsumeIntegralInRange<FFUInt32>(5, 40); break;
    default: buffer.maxToWrite = 4096; break;
  }
  // The block matches maxToWrite, so a terminator written beyond the allowance leaves the block.
  // With maxToWrite 0 the address is still non-null, unlike the first choice, so both forms of an
  // empty buffer occur.
  buffer.address = static_cast<char*>(blocks.Raw(buffer.maxToWrite));
  return buffer;
}

FFGLTextureStruct* AnyTexture(Reader& in, Blocks& blocks, const HostSide& host) {
  FFGLTextureStruct t{};
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: return nullptr;  // a missing texture
    case 1: t.Handle = 0; break;
    case 2: t.Handle = in.ConsumeIntegralInRange<FFUInt32>(1, 100000); break;  // bogus
    default: t.Handle = host.inputTexture; break;
  }
  // Chosen apart from the handle, so true sizes can accompany a bogus handle and the real texture
  // can come with false ones. 32 x 18 is the size of host.inputTexture; false sizes are drawn one
  // by one and need not agree with each other.
  const bool honest = in.ConsumeBool();
  if (honest) {
    t.Width = t.HardwareWidth = 32;
    t.Height = t.HardwareHeight = 18;
  } else {
    t.Width = Capped(AnyExtent(in), host.maxExtent);
    t.Height = Capped(AnyExtent(in), host.maxExtent);
    t.HardwareWidth = Capped(AnyExtent(in), host.maxExtent);
    t.HardwareHeight = Capped(AnyExtent(in), host.maxExtent);
  }
  return blocks.Make(t);
}

ProcessOpenGLStruct* AnyFrame(Reader& in, Blocks& blocks, const HostSide& host) {
  ProcessOpenGLStruct frame{};
  frame.HostFBO = in.ConsumeBool() ? host.framebuffer : in.ConsumeIntegral<FFUInt32>();
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: break;  // no inputs, no array
    case 1: frame.numInputTextures = in.ConsumeIntegralInRange<FFUInt32>(1, 3); break;  // no array
    default: {
      frame.numInputTextures = in.ConsumeIntegralInRange<FFUInt32>(0, 3);
      auto** inputs = static_cast<FFGLTextureStruct**>(
          blocks.Raw(sizeof(FFGLTextureStruct*) * frame.numInputTextures));
      // Each entry is drawn separately, so one array can mix missing, bogus and real textures. The
      // array and the textures come from Blocks because the frame record only points at them and
      // must not outlive them.
      for (FFUInt32 i = 0; i < frame.numInputTextures; ++i)
        inputs[i] = AnyTexture(in, blocks, host);
      frame.inputTextures = frame.numInputTextures ? inputs : nullptr;
    }
  }
  return blocks.Make(frame);
}

// The input for one code: a value or a record shaped for the code, sometimes
// null, sometimes a record meant for another code.
FFMixed AnyInput(Reader& in, FFUInt32 code, Blocks& blocks, const HostSide& host) {
  FFMixed m{};
  // Holds for every code: a selector byte of 0, 16, 32 and so on gives the null input, and nothing
  // more is read for it.
  if (in.ConsumeIntegralInRange<int>(0, 15) == 0) return m;  // null / 0
  switch (code) {
    case FF_SET_PARAMETER:
      // The braces matter here and in the records below: a braced list evaluates its items left to
      // right, whereas the order of function arguments is unspecified. With parentheses the same
      // bytes could decode differently under another compiler.
      m.PointerValue = blocks.Make(SetParameterStruct{
          AnyIndex(in),
          in.ConsumeIntegralInRange<int>(0, 7) == 0 ? FFMixed{} : FloatValue(AnyFloat(in))});
      return m;
    case FF_SET_PARAMETER_ELEMENT_VALUE:
      m.PointerValue = blocks.Make(SetParameterElementValueStruct{
          AnyIndex(in), in.ConsumeIntegralInRange<FFUInt32>(0, 14), FloatValue(AnyFloat(in))});
      return m;
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
      // One record serves both element queries. The element number is either small, 0..14, or any
      // 32-bit value.
      m.PointerValue = blocks.Make(GetParameterElementNameStruct{
          AnyIndex(in), in.ConsumeBool() ? in.ConsumeIntegralInRange<FFUInt32>(0, 14)
                                         : in.ConsumeIntegral<FFUInt32>()});
      return m;
    case FF_GET_RANGE: m.PointerValue = blocks.Make(GetRangeStruct{AnyIndex(in), {}}); return m;
    case FF_GET_PARAM_GROUP:
    case FF_GET_PARAM_DISPLAY_NAME:
      m.PointerValue = blocks.Make(GetStringStruct{AnyIndex(in), AnyStringBuffer(in, blocks)});
      return m;
    case FF_GET_PARAMETER_EVENTS: {
      GetParamEventsStruct request{};
      // The count is set whether or not there is an array, so a request can claim up to 30 events
      // with a null pointer. When there is an array it has room for exactly numEvents entries, and
      // for 0 it is non-null.
      request.numEvents = in.ConsumeIntegralInRange<FFUInt32>(0, 30);
      if (in.ConsumeBool())
        request.events = static_cast<ParamEventStruct*>(
            blocks.Raw(sizeof(ParamEventStruct) * request.numEvents));
      m.PointerValue = blocks.Make(request);
      return m;
    }
    case FF_INSTANTIATE_GL:
    case FF_RESIZE: m.PointerValue = blocks.Make(AnyViewport(in, host.maxExtent)); return m;
    case FF_PROCESS_OPENGL: m.PointerValue = AnyFrame(in, blocks, host); return m;
    case FF_SET_TIME: m.PointerValue = blocks.Make(AnyDouble(in)); return m;
    case FF_SET_BEATINFO:
      m.PointerValue = blocks.Make(SetBeatinfoStruct{AnyFloat(in), AnyFloat(in)});
      return m;
    case FF_SET_HOSTINFO: {
      // The record copies the chosen pointers, not this local array. They point at string
      // literals, which live for the whole program, so the texts need no place in Blocks.
      const char* texts[] = {nullptr, "", "Host",
                             "a host with a rather long name, longer than most"};
      m.PointerValue = blocks.Make(SetHostinfoStruct{texts[in.ConsumeIntegralInRange<int>(0, 3)],
                                                     texts[in.ConsumeIntegralInRange<int>(0, 3)]});
      return m;
    }
    case FF_GET_THUMBNAIL: m.PointerValue = blocks.Make(GetThumbnailStruct{}); return m;
    default:
      // Codes without a case above get a plain number: a parameter index from AnyIndex or any
      // 32-bit value.
      m.UIntValue = in.ConsumeBool() ? AnyIndex(in) : in.ConsumeIntegral<FFUInt32>();
      return m;
  }
}

// A handle enters live when its instantiation succeeds and moves to destroyed when the plugin
// reports its de-instantiation as successful. Destroyed handles are kept so that later calls can
// present them again.
struct Handles {
  std::vector<FFInstanceID> live;
  std::vector<FFInstanceID> destroyed;
};

// The byte that picks among the known handles is read whether or not there
// are any, so that a sequence decodes alike with and without a GL context.
FFInstanceID AnyHandle(Reader& in, const Handles& handles) {
  const auto pick = [&in](const std::vector<FFInstanceID>& list) {
    // The remainder below brings the byte into the list: 7 among three handles picks entry 1.
    const std::size_t at = in.ConsumeIntegral<std::uint8_t>();
    return list.empty() ? nullptr : list[at % list.size()];
  };
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return nullptr;
    case 1: return pick(handles.destroyed);
    case 2:
      return reinterpret_cast<FFInstanceID>(
          in.ConsumeIntegral<std::uintptr_t>());  // never handed out
    default: return pick(handles.live);
  }
}

// Removes the first match only and returns at once, because erase invalidates the iterator the
// loop would go on to use. A handle that is not in the list changes nothing.
void Forget(std::vector<FFInstanceID>& list, FFInstanceID handle) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == handle) {
      list.erase(it);
      return;
    }
}

}  // namespace

void RunCallSequence(const std::uint8_t* data, std::size_t size, const HostSide& host) {
  Reader in(data, size);
  Blocks blocks;
  Handles handles;
  int costlyCalls = 0;
  // Bounds the work per input however long it is. A round begun with too few bytes is still
  // completed, its missing reads giving 0.
  for (int call = 0; call < 256 && in.remaining_bytes() > 0; ++call) {
    const FFUInt32 code = AnyCode(in);
    const FFInstanceID handle = AnyHandle(in, handles);
    const FFMixed input = AnyInput(in, code, blocks, host);
    // The GL viewport the frame call finds (read without a context too); at
    // most 2048 wide and high, so that a frame stays a fraction of a second.
    const FFGLViewportStruct v =
        code == FF_PROCESS_OPENGL ? AnyViewport(in, host.maxExtent) : FFGLViewportStruct{};
    if (host.hasContext && code == FF_PROCESS_OPENGL) {
      // Set afresh for every frame, since earlier calls may have left another framebuffer or
      // viewport behind. The cap comes before the conversion to a signed size, so 0xFFFFFFFF turns
      // into 2048 and not -1.
      glBindFramebuffer(GL_FRAMEBUFFER, host.framebuffer);
      glViewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y),
                 static_cast<GLsizei>(std::min<FFUInt32>(v.width, 1u << 11)),
                 static_cast<GLsizei>(std::min<FFUInt32>(v.height, 1u << 11)));
    }
    // Frames and instantiations cost milliseconds to seconds on a software
    // GL; past a few per input the fuzzer learns nothing new from them.
    const bool costly = code == FF_PROCESS_OPENGL || code == FF_INSTANTIATE_GL;
    // Skipped only after its bytes have been read, so the rounds behind it decode the same
    // whatever the limit. Frames and instantiations share the count: the first eight run, and a
    // skipped one still uses up one of the 256 rounds.
    if (costly && ++costlyCalls > kMaxCostlyCalls) continue;
    const FFMixed out = plugMain(code, input, handle);
    // Both a null pointer and FF_FAIL mean that no instance was made; recording either would offer
    // it later as a live handle.
    if (code == FF_INSTANTIATE_GL && out.PointerValue &&
        out.UIntValue != FF_FAIL)  // a failure is the value 0xFFFFFFFF
      handles.live.push_back(out.PointerValue);
    // Only a reported success moves the handle, so an instance whose de-instantiation was refused
    // stays in live and is tried again at the end.
    if (code == FF_DEINSTANTIATE_GL && out.UIntValue == FF_SUCCESS) {
      Forget(handles.live, handle);
      handles.destroyed.push_back(handle);
    }
    if (code == FF_PROCESS_OPENGL && out.UIntValue == FF_SUCCESS && host.checkOutput)
      host.checkOutput();
  }
  // Handles starts empty on every run, so this lets go only of instances made by this sequence;
  // one the caller set up beforehand is not in the list. The plugin's answers are not looked at.
  for (FFInstanceID handle : handles.live) {
    FFMixed none{};
    plugMain(FF_DEINSTANTIATE_GL, none, handle);
  }
}

}  // namespace orvo::fuzz
