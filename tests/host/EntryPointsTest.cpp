// Every function code of the entry point, answered through the loaded plugin
// library exactly as a host calls it: answers, failures and bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "FFValues.h"
#include "support/PluginFixture.h"
#include "support/StreakCatalogue.h"

namespace orvo::test {
namespace {

using hostkit::FloatFromMixed;
using hostkit::MixedFromPointer;
using hostkit::MixedFromUInt;

// Sends function codes to the loaded plugin and checks its answers, good and bad. Call packs a
// number and CallPtr a pointer into the mixed argument, and Bits exposes the raw answer where its
// unused half matters. Catalogue questions go without an instance, while the InstanceCodes fixture
// makes a fresh one for each test and passes it along. The lifecycle tests at the end take down
// and remake the shared prototype, listen to the log callback and, outside Windows, list the
// library's exported symbols.
FFMixed Call(FFUInt32 code, FFUInt32 value = 0, FFInstanceID instance = nullptr) {
  return Plugin().Call(code, MixedFromUInt(value), instance);
}
// For codes such as FF_GET_RANGE the record is question and reply in one: the plugin writes into
// it despite the const here, so callers pass records that are not const themselves.
FFMixed CallPtr(FFUInt32 code, const void* p, FFInstanceID instance = nullptr) {
  return Plugin().Call(code, MixedFromPointer(p), instance);
}
// Copies all eight bytes, so that leftovers in the upper half, which UIntValue would hide, take
// part in the comparison.
std::uint64_t Bits(FFMixed m) {
  std::uint64_t v;
  std::memcpy(&v, &m, sizeof v);
  return v;
}

TEST(EntryPoints, IdentityRecords) {
  const auto* info = static_cast<const PluginInfoStruct*>(Call(FF_GET_INFO).PointerValue);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->APIMajorVersion, 2u);
  EXPECT_EQ(info->APIMinorVersion, 1u);
  // The ID is four characters without a terminator, so the length has to be given.
  EXPECT_EQ(std::string(info->PluginUniqueID, 4), "Q7R2");
  // Comparing all 16 bytes also checks the padding: 11 characters of name and 5 zeros.
  EXPECT_EQ(std::string(info->PluginName, 16), std::string("Orvo Ridevu\0\0\0\0\0", 16));
  EXPECT_EQ(info->PluginType, FF_EFFECT);

  const auto* ext =
      static_cast<const PluginExtendedInfoStruct*>(Call(FF_GET_EXTENDED_INFO).PointerValue);
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->PluginMajorVersion, 1u);
  EXPECT_EQ(ext->PluginMinorVersion, 0u);
  EXPECT_STREQ(ext->Description, "");
  EXPECT_STREQ(ext->About, "");
  EXPECT_EQ(ext->FreeFrameExtendedDataSize, 0u);
  EXPECT_EQ(ext->FreeFrameExtendedDataBlock, nullptr);
}

// The catalogue's figures, from the one written-out catalogue.
FFUInt32 Count() { return static_cast<FFUInt32>(StreakCatalogue().size()); }
// This count is also the first element index past the end of the list, and the out-of-range checks
// use it that way.
FFUInt32 MaterialOptions() {
  return static_cast<FFUInt32>(StreakCatalogue()[ParameterIndex("Material")].labels.size());
}

struct CodeCase {
  const char* name;
  FFUInt32 code;
  FFUInt32 input;
  std::uint64_t expected;  // all 64 bits: the upper half must be zero
};

TEST(EntryPoints, GlobalAnswersWithoutInstance) {
  // Low half all ones, high half zero. A fail value that was sign-extended to 64 bits would not
  // match it.
  constexpr std::uint64_t kFail = 0xFFFFFFFFu;
  // Count() is the first index outside the catalogue and Count() - 1 the last one inside. A range
  // parameter has 0 elements, which is a valid answer, while an index outside the catalogue fails.
  // The last rows send instance codes with a null instance, which must be refused before anything
  // is read through it.
  const CodeCase cases[] = {
      {"initialise v2", FF_INITIALISE_V2, 0, FF_SUCCESS},
      {"number of parameters", FF_GET_NUM_PARAMETERS, 0, Count()},
      {"caps: set time", FF_GET_PLUGIN_CAPS, FF_CAP_SET_TIME, 1},
      {"caps: minimum inputs", FF_GET_PLUGIN_CAPS, FF_CAP_MINIMUM_INPUT_FRAMES, 1},
      {"caps: maximum inputs", FF_GET_PLUGIN_CAPS, FF_CAP_MAXIMUM_INPUT_FRAMES, 1},
      {"caps: top-left orientation", FF_GET_PLUGIN_CAPS, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, 0},
      {"caps: old OpenGL processing", FF_GET_PLUGIN_CAPS, FF_CAP_PROCESSOPENGL, 0},
      {"caps: unknown", FF_GET_PLUGIN_CAPS, 77, 0},
      {"parameter type: range", FF_GET_PARAMETER_TYPE, 0, FF_TYPE_STANDARD},
      {"parameter type: option", FF_GET_PARAMETER_TYPE, ParameterIndex("Material"), FF_TYPE_OPTION},
      {"parameter type: out of catalogue", FF_GET_PARAMETER_TYPE, Count(), kFail},
      {"default: out of catalogue", FF_GET_PARAMETER_DEFAULT, Count(), kFail},
      {"elements: Material", FF_GET_NUM_PARAMETER_ELEMENTS, ParameterIndex("Material"), MaterialOptions()},
      {"elements: range parameter", FF_GET_NUM_PARAMETER_ELEMENTS, 0, 0},
      {"elements: out of catalogue", FF_GET_NUM_PARAMETER_ELEMENTS, 40, kFail},
      {"usage", FF_GET_PARAMETER_USAGE, 3, 0},
      {"usage: out of catalogue", FF_GET_PARAMETER_USAGE, Count(), kFail},
      {"visibility", FF_GET_PRAMETER_VISIBILITY, Count() - 1, 1},
      {"visibility: out of catalogue", FF_GET_PRAMETER_VISIBILITY, Count(), kFail},
      {"file extensions", FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, 0, 0},
      {"element separators", FF_GET_NUM_ELEMENT_SEPARATORS, 0, 0},
      {"separator index", FF_GET_SEPARATOR_ELEMENT_INDEX, 0, kFail},
      {"old initialise", FF_INITIALISE, 0, kFail},
      {"old CPU frame", FF_PROCESSFRAME, 0, kFail},
      {"old instantiate", FF_INSTANTIATE, 0, kFail},
      {"old de-instantiate", FF_DEINSTANTIATE, 0, kFail},
      {"old frame copy", FF_PROCESSFRAMECOPY, 0, kFail},
      {"unused code 24", 24, 0, kFail},
      {"unused code 30", 30, 0, kFail},
      {"code above the table", 52, 0, kFail},
      {"instance code without instance: set time", FF_SET_TIME, 0, kFail},
      {"instance code without instance: display", FF_GET_PARAMETER_DISPLAY, 0, kFail},
      {"instance code without instance: process", FF_PROCESS_OPENGL, 0, kFail},
      {"instance code without instance: de-instantiate", FF_DEINSTANTIATE_GL, 0, kFail},
      {"instance code without instance: input status", FF_GET_INPUT_STATUS, 0, kFail},
      {"instance code without instance: enable cap", FF_ENABLE_PLUGIN_CAP, 16, kFail},
      {"instance code without instance: resize", FF_RESIZE, 0, kFail},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Bits(Call(c.code, c.input)), c.expected) << c.name;
  }
  // These two answer with null and not with the fail value, which a host would take for a usable
  // pointer.
  EXPECT_EQ(Call(FF_GET_PLUGIN_SHORT_NAME).PointerValue, nullptr);
  EXPECT_EQ(Call(FF_GET_FILE_PARAMETER_EXTENSION).PointerValue, nullptr);
}

TEST(EntryPoints, CatalogueQuestionsWithRecords) {
  EXPECT_STREQ(static_cast<const char*>(
                   Call(FF_GET_PARAMETER_NAME, ParameterIndex("Direction")).PointerValue),
               "Direction");
  EXPECT_EQ(Call(FF_GET_PARAMETER_NAME, Count()).PointerValue, nullptr);
  // Names live in zero-padded storage that hosts may read as 16 bytes.
  const char* name =
      static_cast<const char*>(Call(FF_GET_PARAMETER_NAME, ParameterIndex("Mix")).PointerValue);
  EXPECT_EQ(std::string(name, 16), std::string("Mix\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_FLOAT_EQ(FloatFromMixed(Call(FF_GET_PARAMETER_DEFAULT, ParameterIndex("Threshold"))),
                  0.55f);

  GetRangeStruct range{ParameterIndex("Direction"), {0.0f, 0.0f}};
  EXPECT_EQ(CallPtr(FF_GET_RANGE, &range).UIntValue, FF_SUCCESS);
  EXPECT_EQ(range.range.min, 0.0f);
  EXPECT_EQ(range.range.max, 360.0f);
  // Unlike the other catalogue questions, a range for an unknown index succeeds and gives 0 to 1.
  // The sevens show that both ends were really written.
  GetRangeStruct outside{500, {7.0f, 7.0f}};
  EXPECT_EQ(CallPtr(FF_GET_RANGE, &outside).UIntValue, FF_SUCCESS);
  EXPECT_EQ(outside.range.min, 0.0f);
  EXPECT_EQ(outside.range.max, 1.0f);
  EXPECT_EQ(CallPtr(FF_GET_RANGE, nullptr).UIntValue, FF_FAIL);

  // Elements count from 0 and each carries its own index as value here, so element 9 is "Sparks"
  // and also has the value 9.
  GetParameterElementNameStruct element{ParameterIndex("Material"), 9};
  EXPECT_STREQ(
      static_cast<const char*>(CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &element).PointerValue),
      "Sparks");
  EXPECT_FLOAT_EQ(FloatFromMixed(CallPtr(FF_GET_PARAMETER_ELEMENT_VALUE, &element)), 9.0f);
  GetParameterElementNameStruct pastEnd{ParameterIndex("Material"), MaterialOptions()};
  EXPECT_EQ(CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &pastEnd).PointerValue, nullptr);
  EXPECT_EQ(CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, nullptr).PointerValue, nullptr);

  char group[32];
  // Zeroed first because the plugin need not write a terminator, and EXPECT_STREQ reads until it
  // finds one.
  std::memset(group, 0, sizeof group);
  GetStringStruct groupRequest{3, {group, sizeof group}};
  EXPECT_EQ(CallPtr(FF_GET_PARAM_GROUP, &groupRequest).UIntValue, FF_SUCCESS);
  EXPECT_STREQ(group, "");
  // A size of 16 with no memory behind it must be refused, not written to.
  GetStringStruct noBuffer{3, {nullptr, 16}};
  EXPECT_EQ(CallPtr(FF_GET_PARAM_GROUP, &noBuffer).UIntValue, FF_FAIL);

  // The fives show that width and height are set to zero even though the answer is a failure.
  GetThumbnailStruct thumbnail{5, 5, nullptr};
  EXPECT_EQ(CallPtr(FF_GET_THUMBNAIL, &thumbnail).UIntValue, FF_FAIL);
  EXPECT_EQ(thumbnail.width, 0u);
  EXPECT_EQ(thumbnail.height, 0u);
  EXPECT_EQ(CallPtr(FF_INSTANTIATE_GL, nullptr).UIntValue, FF_FAIL) << "no viewport";
}

// Gives each test its own 64 x 36 instance. The base SetUp comes first because instantiation needs
// the GL context, and the base TearDown comes last so that the instance is destroyed before the
// base fixture cleans up.
class InstanceCodes : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    FFGLViewportStruct viewport{0, 0, 64, 36};
    instance_ = CallPtr(FF_INSTANTIATE_GL, &viewport).PointerValue;
    ASSERT_NE(instance_, nullptr);
  }
  void TearDown() override {
    // gtest runs TearDown even when SetUp failed, and then there may be no instance to destroy.
    if (instance_) {
      EXPECT_EQ(Call(FF_DEINSTANTIATE_GL, 0, instance_).UIntValue, FF_SUCCESS);
    }
    GLTest::TearDown();
  }
  FFInstanceID instance_ = nullptr;
};

TEST_F(InstanceCodes, ParametersStoreReadBackAndDisplay) {
  // Index 1 is Direction: the display request below goes by name and shows the value that was set
  // by number.
  SetParameterStruct set{1, hostkit::MixedFromFloat(270.0f)};
  EXPECT_EQ(CallPtr(FF_SET_PARAMETER, &set, instance_).UIntValue, FF_SUCCESS);
  const FFMixed got = Call(FF_GET_PARAMETER, 1, instance_);
  EXPECT_EQ(FloatFromMixed(got), 270.0f);
  EXPECT_EQ(Bits(got) >> 32, 0u) << "upper half of a float answer is zero";
  EXPECT_STREQ(
      static_cast<const char*>(
          Call(FF_GET_PARAMETER_DISPLAY, ParameterIndex("Direction"), instance_).PointerValue),
      "270.000000");
  // Out of range gives the fail value here and not null, although a good answer is a text pointer.
  // A host has to check the index or compare with FF_FAIL before it reads the text.
  EXPECT_EQ(Call(FF_GET_PARAMETER_DISPLAY, Count(), instance_).UIntValue, FF_FAIL);

  // An option takes a fraction as it is: 1.7 is neither rounded nor refused, and the display shows
  // the number and not the option's label.
  SetParameterStruct option{ParameterIndex("Material"), hostkit::MixedFromFloat(1.7f)};
  EXPECT_EQ(CallPtr(FF_SET_PARAMETER, &option, instance_).UIntValue, FF_SUCCESS);
  EXPECT_FLOAT_EQ(FloatFromMixed(Call(FF_GET_PARAMETER, ParameterIndex("Material"), instance_)),
                  1.7f);
  EXPECT_STREQ(
      static_cast<const char*>(
          Call(FF_GET_PARAMETER_DISPLAY, ParameterIndex("Material"), instance_).PointerValue),
      "1.700000");

  SetParameterStruct outside{Count(), hostkit::MixedFromFloat(1.0f)};
  EXPECT_EQ(CallPtr(FF_SET_PARAMETER, &outside, instance_).UIntValue, FF_FAIL);
  EXPECT_EQ(CallPtr(FF_SET_PARAMETER, nullptr, instance_).UIntValue, FF_FAIL);
  // Reading past the catalogue gives 0.0, not the fail value, whose bits would read as NaN in a
  // float. A host cannot tell this from a real zero, whereas setting the same index fails openly.
  EXPECT_EQ(FloatFromMixed(Call(FF_GET_PARAMETER, Count(), instance_)), 0.0f);
}

// Nothing is set beforehand, so these values can come from instantiation alone.
TEST_F(InstanceCodes, DefaultsAreAppliedAtInstantiation) {
  EXPECT_FLOAT_EQ(FloatFromMixed(Call(FF_GET_PARAMETER, ParameterIndex("Length"), instance_)),
                  0.5f);
  EXPECT_FLOAT_EQ(FloatFromMixed(Call(FF_GET_PARAMETER, ParameterIndex("Motion_Decay"), instance_)),
                  0.92f);
  EXPECT_FLOAT_EQ(FloatFromMixed(Call(FF_GET_PARAMETER, ParameterIndex("Inertia"), instance_)),
                  1.0f);
}

TEST_F(InstanceCodes, HostStateCodes) {
  // Time goes in as a pointer to a double, unlike the sample rate below, which is passed as a
  // plain number.
  double seconds = 12.5;
  EXPECT_EQ(CallPtr(FF_SET_TIME, &seconds, instance_).UIntValue, FF_SUCCESS);
  EXPECT_EQ(CallPtr(FF_SET_TIME, nullptr, instance_).UIntValue, FF_FAIL);
  SetBeatinfoStruct beat{128.0f, 0.25f};
  EXPECT_EQ(CallPtr(FF_SET_BEATINFO, &beat, instance_).UIntValue, FF_SUCCESS);
  SetHostinfoStruct host{"test host", "1.0"};
  EXPECT_EQ(CallPtr(FF_SET_HOSTINFO, &host, instance_).UIntValue, FF_SUCCESS);
  // Null texts inside a host record are accepted, while the null records tried in this test, for
  // time, resize and frame, are refused.
  SetHostinfoStruct nullTexts{nullptr, nullptr};
  EXPECT_EQ(CallPtr(FF_SET_HOSTINFO, &nullTexts, instance_).UIntValue, FF_SUCCESS);
  EXPECT_EQ(Call(FF_SET_SAMPLERATE, 48000, instance_).UIntValue, FF_SUCCESS);
  EXPECT_EQ(Call(FF_CONNECT, 0, instance_).UIntValue, FF_SUCCESS);
  EXPECT_EQ(Call(FF_DISCONNECT, 0, instance_).UIntValue, FF_SUCCESS);
  FFGLViewportStruct viewport{0, 0, 96, 54};
  EXPECT_EQ(CallPtr(FF_RESIZE, &viewport, instance_).UIntValue, FF_SUCCESS);
  EXPECT_EQ(CallPtr(FF_RESIZE, nullptr, instance_).UIntValue, FF_FAIL);
  // The plugin takes exactly one input, as its minimum and maximum caps say, so input 0 is
  // answered and input 1 is already out of range.
  EXPECT_EQ(Call(FF_GET_INPUT_STATUS, 0, instance_).UIntValue, 1u);
  EXPECT_EQ(Call(FF_GET_INPUT_STATUS, 1, instance_).UIntValue, FF_FAIL);
  // No capability can be switched on, even with a valid instance; the table above tried 16 without
  // one.
  for (FFUInt32 cap : {0u, 5u, 10u, 16u}) {
    EXPECT_EQ(Call(FF_ENABLE_PLUGIN_CAP, cap, instance_).UIntValue, FF_FAIL) << cap;
  }
  EXPECT_EQ(CallPtr(FF_PROCESS_OPENGL, nullptr, instance_).UIntValue, FF_FAIL);
}

TEST_F(InstanceCodes, ElementValuesAndEvents) {
  SetParameterElementValueStruct set{ParameterIndex("Material"), 3, hostkit::MixedFromFloat(3.0f)};
  EXPECT_EQ(CallPtr(FF_SET_PARAMETER_ELEMENT_VALUE, &set, instance_).UIntValue, FF_SUCCESS);
  SetParameterElementValueStruct past{ParameterIndex("Material"), MaterialOptions(),
                                      hostkit::MixedFromFloat(1.0f)};
  EXPECT_EQ(CallPtr(FF_SET_PARAMETER_ELEMENT_VALUE, &past, instance_).UIntValue, FF_FAIL);
  // Parameter 0 is a range with no elements, so even element 0 is out of range.
  SetParameterElementValueStruct range{0, 0, hostkit::MixedFromFloat(1.0f)};
  EXPECT_EQ(CallPtr(FF_SET_PARAMETER_ELEMENT_VALUE, &range, instance_).UIntValue, FF_FAIL);

  // With no array the call just asks how many events wait. The 99 shows that the count was
  // written.
  GetParamEventsStruct count{99, nullptr};
  EXPECT_EQ(CallPtr(FF_GET_PARAMETER_EVENTS, &count, instance_).UIntValue, FF_SUCCESS);
  EXPECT_EQ(count.numEvents, 0u);
  ParamEventStruct events[4];
  // With an array, numEvents goes in as the room available and comes back as the number delivered,
  // here 0 of 4.
  GetParamEventsStruct take{4, events};
  EXPECT_EQ(CallPtr(FF_GET_PARAMETER_EVENTS, &take, instance_).UIntValue, FF_SUCCESS);
  EXPECT_EQ(take.numEvents, 0u);
  EXPECT_EQ(CallPtr(FF_GET_PARAMETER_EVENTS, nullptr, instance_).UIntValue, FF_FAIL);
}

TEST_F(InstanceCodes, DisplayNamesAreCutToTheHostBuffer) {
  char buffer[32];
  std::memset(buffer, 0, sizeof buffer);
  // Display names may differ from parameter names: this one has a space where the parameter name
  // "Volume_3D" has an underscore.
  GetStringStruct request{5, {buffer, sizeof buffer}};
  EXPECT_EQ(CallPtr(FF_GET_PARAM_DISPLAY_NAME, &request, instance_).UIntValue, FF_SUCCESS);
  EXPECT_STREQ(buffer, "Volume 3D");

  char small[8];
  // The x filler makes any write past the stated size visible: the plugin is told 4 of the 8
  // bytes, so four letters arrive and four x stay.
  std::memset(small, 'x', sizeof small);
  GetStringStruct cut{Count() - 1, {small, 4}};
  EXPECT_EQ(CallPtr(FF_GET_PARAM_DISPLAY_NAME, &cut, instance_).UIntValue, FF_SUCCESS);
  EXPECT_EQ(std::string(small, 8), "Rendxxxx") << "no terminator, nothing past the size";

  GetStringStruct outside{Count(), {buffer, sizeof buffer}};
  EXPECT_EQ(CallPtr(FF_GET_PARAM_DISPLAY_NAME, &outside, instance_).UIntValue, FF_FAIL);
  GetStringStruct noBuffer{1, {nullptr, 8}};
  EXPECT_EQ(CallPtr(FF_GET_PARAM_DISPLAY_NAME, &noBuffer, instance_).UIntValue, FF_FAIL);
}

TEST(EntryPointsLifecycle, PrototypeIsMadeOnDemandAndDestroyedByDeinitialise) {
  ASSERT_TRUE(EnsureGLContext());
  // Earlier tests may have left a prototype behind; this removes it so that the next instantiation
  // has to make one.
  EXPECT_EQ(Call(FF_DEINITIALISE).UIntValue, FF_SUCCESS);
  // Instantiation before code 34 still works: the prototype is made on demand.
  FFGLViewportStruct viewport{0, 0, 32, 32};
  FFInstanceID a = CallPtr(FF_INSTANTIATE_GL, &viewport).PointerValue;
  ASSERT_NE(a, nullptr);
  FFInstanceID b = CallPtr(FF_INSTANTIATE_GL, &viewport).PointerValue;
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(Call(FF_DEINSTANTIATE_GL, 0, a).UIntValue, FF_SUCCESS);
  // Instance b is still alive here. It must survive the loss of the prototype, since it is
  // destroyed normally two calls later.
  EXPECT_EQ(Call(FF_DEINITIALISE).UIntValue, FF_SUCCESS);
  // The 22 is written out, so a change in the number of parameters has to be made here too.
  EXPECT_EQ(Call(FF_GET_NUM_PARAMETERS).UIntValue, 22u) << "a question re-creates it";
  EXPECT_EQ(Call(FF_DEINSTANTIATE_GL, 0, b).UIntValue, FF_SUCCESS);
  // Leaves the plugin initialised for whatever test runs next in this process.
  EXPECT_EQ(Call(FF_INITIALISE_V2).UIntValue, FF_SUCCESS);
}

// The host's log function hears only diagnostics; a working set-up and frame send none.
TEST(EntryPointsLifecycle, LogCallbackStaysQuietWhileNothingFails) {
  ASSERT_TRUE(Plugin().HasSetLogCallback());
  // Static, because a lambda that becomes a plain function pointer cannot capture a local
  // variable.
  static int calls = 0;
  // Set before the rig is built, so that messages from the set-up count as well as those from the
  // frame.
  ASSERT_TRUE(Plugin().SetLogCallback([](const char*) { ++calls; }));
  PluginRig rig(32, 18);
  ASSERT_TRUE(rig.Ok());
  rig.Render(TestCard(32, 18), 0.0);
  EXPECT_EQ(calls, 0);
  Plugin().SetLogCallback(nullptr);
}

// On Windows the loaded module's own tables are read (ModuleTablesWin32Test.cpp).
#if !defined(_WIN32)
TEST(EntryPointsLifecycle, LibraryExportsOnlyTheTwoEntryPoints) {
  // The quotes keep a path with spaces together as one argument for the shell.
  const std::string command = std::string("nm -D --defined-only '") + ORVO_PLUGIN_PATH + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string symbols;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string s(line);
    // Version-definition entries (" A ") are not code of ours.
    if (s.find(" A ") != std::string::npos) continue;
    // The name follows the last space of an nm line and keeps its newline, which is why the
    // expected text has one after each name. nm lists symbols by name, and the comparison depends
    // on that order.
    symbols += s.substr(s.rfind(' ') + 1);
  }
  // pclose returns the exit status of nm. It is checked first so that a missing tool or library is
  // not reported as a wrong symbol list.
  ASSERT_EQ(pclose(pipe), 0) << "nm failed";
  EXPECT_EQ(symbols, "SetLogCallback\nplugMain\n");
}
#endif

}  // namespace
}  // namespace orvo::test
