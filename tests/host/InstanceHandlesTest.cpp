// Handles the host holds: a destroyed instance's handle is never taken for a
// live one, whatever code it comes with, and handles are never handed out twice.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "FFValues.h"
#include "support/PluginFixture.h"

namespace orvo::test {
namespace {

using hostkit::MixedFromFloat;
using hostkit::MixedFromPointer;
using hostkit::MixedFromUInt;

// Calls the plugin's entry point with destroyed, live and invented instance handles and compares
// the answers. Bits copies the whole 64-bit answer out of the union, so a comparison also covers
// the half that UIntValue does not show. The first test destroys one instance, keeps a second
// alive and sends each listed code with the dead handle, then checks that the live instance, the
// records and the output image are unchanged. The second creates and destroys instances in turn
// and looks for a repeated handle.
std::uint64_t Bits(FFMixed m) {
  std::uint64_t v;
  std::memcpy(&v, &m, sizeof v);
  return v;
}

// The viewport is a local, so the pointer handed over is good only during the call.
FFInstanceID Instantiate(unsigned width, unsigned height) {
  FFGLViewportStruct viewport{0, 0, width, height};
  return Plugin().Call(FF_INSTANTIATE_GL, MixedFromPointer(&viewport), nullptr).PointerValue;
}

class InstanceHandles : public GLTest {};

TEST_F(InstanceHandles, EveryCodeWithADestroyedInstanceAnswersAsWithoutOne) {
  FFInstanceID stale = Instantiate(32, 18);
  ASSERT_NE(stale, nullptr);
  ASSERT_EQ(Plugin().Call(FF_DEINSTANTIATE_GL, MixedFromUInt(0), stale).UIntValue, FF_SUCCESS);
  // The next instance is often given the destroyed one's memory.
  FFInstanceID live = Instantiate(32, 18);
  ASSERT_NE(live, nullptr);
  // The two handles must differ even when both instances had the same address, so a handle cannot
  // simply be the instance's address.
  EXPECT_NE(live, stale);

  // Well-formed records for every code, so that only the handle can be wrong.
  hostkit::InputTexture input;
  const Image card = TestCard(32, 18);
  ASSERT_TRUE(input.Upload(card.rgba.data(), 32, 18));
  hostkit::HostFramebuffer output;
  ASSERT_TRUE(output.Create(32, 18));
  FFGLTextureStruct record = input.Record();
  // The frame record points at this array, which points at the texture record, so all of them must
  // outlive both loops.
  FFGLTextureStruct* inputs[1] = {&record};
  ProcessOpenGLStruct frame{1, inputs, output.Framebuffer()};
  // Parameter 1 of the live instance must still read 0 after the loop, so a 90 that got through
  // would show.
  SetParameterStruct set{1, MixedFromFloat(90.0f)};
  double seconds = 1.0;
  FFGLViewportStruct viewport{0, 0, 64, 36};
  SetParameterElementValueStruct element{15, 3, MixedFromFloat(7.0f)};
  SetBeatinfoStruct beat{128.0f, 0.5f};
  SetHostinfoStruct host{"host", "1"};
  // The count of 5 goes with a null array: a call that got as far as filling in events would have
  // nowhere to write, and one that changed the count is caught below.
  GetParamEventsStruct events{5, nullptr};
  char name[32] = {};
  // 31 of the 32 bytes are offered, so the last one stays zero and the text is terminated even if
  // all 31 are written.
  GetStringStruct displayName{1, {name, sizeof name - 1}};

  struct Row {
    const char* name;
    FFUInt32 code;
    FFMixed input;
  } const rows[] = {
      {"parameter display", FF_GET_PARAMETER_DISPLAY, MixedFromUInt(1)},
      {"set parameter", FF_SET_PARAMETER, MixedFromPointer(&set)},
      {"get parameter", FF_GET_PARAMETER, MixedFromUInt(1)},
      {"input status", FF_GET_INPUT_STATUS, MixedFromUInt(0)},
      {"process frame", FF_PROCESS_OPENGL, MixedFromPointer(&frame)},
      {"set time", FF_SET_TIME, MixedFromPointer(&seconds)},
      {"connect", FF_CONNECT, MixedFromUInt(0)},
      {"disconnect", FF_DISCONNECT, MixedFromUInt(0)},
      {"resize", FF_RESIZE, MixedFromPointer(&viewport)},
      {"set element value", FF_SET_PARAMETER_ELEMENT_VALUE, MixedFromPointer(&element)},
      {"beat info", FF_SET_BEATINFO, MixedFromPointer(&beat)},
      {"host info", FF_SET_HOSTINFO, MixedFromPointer(&host)},
      {"sample rate", FF_SET_SAMPLERATE, MixedFromUInt(48000)},
      {"parameter events", FF_GET_PARAMETER_EVENTS, MixedFromPointer(&events)},
      {"enable capability", FF_ENABLE_PLUGIN_CAP, MixedFromUInt(FF_CAP_SET_TIME)},
      {"display name", FF_GET_PARAM_DISPLAY_NAME, MixedFromPointer(&displayName)},
      {"de-instantiate", FF_DEINSTANTIATE_GL, MixedFromUInt(0)},
      {"old CPU frame", FF_PROCESSFRAME, MixedFromUInt(0)},
      {"old de-instantiate", FF_DEINSTANTIATE, MixedFromUInt(0)},
      {"old frame copy", FF_PROCESSFRAMECOPY, MixedFromUInt(0)},
  };
  // Read before any stale call, so that the same read after the loop shows whether a frame was
  // drawn.
  const std::vector<std::uint8_t> outputBefore = output.ReadRGBA8();
  for (const Row& row : rows) {
    const FFMixed answer = Plugin().Call(row.code, row.input, stale);
    // All 64 bits are compared: the low half must be the failure code and the high half zero.
    // Checking UIntValue alone would let leftover high bits pass.
    EXPECT_EQ(Bits(answer), 0xFFFFFFFFu) << row.name;
    EXPECT_EQ(Bits(answer), Bits(Plugin().Call(row.code, row.input, nullptr))) << row.name;
  }
  // Nothing reached the live instance or the records.
  EXPECT_EQ(hostkit::FloatFromMixed(Plugin().Call(FF_GET_PARAMETER, MixedFromUInt(1), live)), 0.0f);
  EXPECT_EQ(events.numEvents, 5u);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(output.ReadRGBA8(), outputBefore) << "a stale frame call drew";

  // Catalogue codes that read a passed instance answer as without one.
  GetParameterElementNameStruct option{15, 3};
  // These codes have a useful answer without an instance, so they are held to that answer instead
  // of to the failure code.
  struct GlobalRow {
    const char* name;
    FFUInt32 code;
    FFMixed input;
  } const globalRows[] = {
      {"number of elements", FF_GET_NUM_PARAMETER_ELEMENTS, MixedFromUInt(15)},
      {"element name", FF_GET_PARAMETER_ELEMENT_NAME, MixedFromPointer(&option)},
      {"element value", FF_GET_PARAMETER_ELEMENT_VALUE, MixedFromPointer(&option)},
      {"visibility", FF_GET_PRAMETER_VISIBILITY, MixedFromUInt(3)},
  };
  for (const GlobalRow& row : globalRows) {
    const FFMixed withoutInstance = Plugin().Call(row.code, row.input, nullptr);
    // Without this check, two equal failures would pass the comparison below.
    EXPECT_NE(Bits(withoutInstance), 0xFFFFFFFFu) << row.name;
    EXPECT_EQ(Bits(Plugin().Call(row.code, row.input, stale)), Bits(withoutInstance)) << row.name;
  }
  // The table above sent de-instantiate codes with the stale handle. This success shows that none
  // of them destroyed the live instance.
  EXPECT_EQ(Plugin().Call(FF_DEINSTANTIATE_GL, MixedFromUInt(0), live).UIntValue, FF_SUCCESS);
}

TEST_F(InstanceHandles, HandlesAreNeverHandedOutTwice) {
  // Keeps the handles of destroyed instances too, so a repeat is found however many rounds lie
  // between.
  std::set<FFInstanceID> seen;
  // Each instance is destroyed before the next is made, which gives the allocator the best chance
  // to return the same memory.
  for (int i = 0; i < 40; ++i) {
    FFInstanceID handle = Instantiate(16, 16);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(seen.insert(handle).second) << "handle " << handle << " came back";
    // Hosts compare the low half of code 18's answer with the failure code.
    EXPECT_NE(static_cast<FFUInt32>(reinterpret_cast<std::uintptr_t>(handle)), FF_FAIL);
    ASSERT_EQ(Plugin().Call(FF_DEINSTANTIATE_GL, MixedFromUInt(0), handle).UIntValue, FF_SUCCESS);
  }
  // Nor is anything taken for an instance that the plugin never handed out.
  int local = 0;
  // Three kinds of invented handle: a readable address that holds no instance, a small number that
  // is no usable address, and all bits set. The last two would be likely to crash a plugin that
  // dereferenced a handle before looking it up.
  for (FFInstanceID made :
       {static_cast<FFInstanceID>(&local), reinterpret_cast<FFInstanceID>(std::uintptr_t{0x10}),
        reinterpret_cast<FFInstanceID>(std::numeric_limits<std::uintptr_t>::max())}) {
    EXPECT_EQ(Plugin().Call(FF_GET_PARAMETER, MixedFromUInt(0), made).UIntValue, FF_FAIL);
    EXPECT_EQ(Plugin().Call(FF_DEINSTANTIATE_GL, MixedFromUInt(0), made).UIntValue, FF_FAIL);
  }
}

}  // namespace
}  // namespace orvo::test
