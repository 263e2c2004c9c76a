// The framework's parameters, switches and assembled main text, as an effect
// built on it sees them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "effects/streak/KALO_Streak.h"
#include "orvo_core_texts.h"
#include "support/StreakCatalogue.h"

namespace orvo::test {
namespace {

TEST(StreakCatalogue, TwentyTwoParametersInHostOrder) {
  const std::vector<ParameterRow>& expected = StreakCatalogue();
  KALO_Streak streak;
  // The loop below looks parameters up by catalogue index, so a different count must end the test
  // here.
  ASSERT_EQ(streak.GetNumParams(), expected.size());
  for (FFUInt32 i = 0; i < expected.size(); ++i) {
    const ParameterRow& e = expected[i];
    const ParameterInfo* info = streak.FindParamInfo(i);
    SCOPED_TRACE(e.name);
    EXPECT_EQ(info->name.str(), e.name);
    // The display name is the parameter's name with spaces for underscores: "Motion_Sens" is shown
    // as "Motion Sens".
    std::string display = e.name;
    for (char& ch : display)
      if (ch == '_') ch = ' ';
    EXPECT_EQ(info->displayName, display);
    EXPECT_EQ(info->type, e.option ? FF_TYPE_OPTION : FF_TYPE_STANDARD);
    EXPECT_FLOAT_EQ(info->defaultValue, e.def);
    // The live value is read as well as the declared default, so a new instance must already stand
    // at its defaults.
    EXPECT_FLOAT_EQ(streak.GetFloatParameter(i), e.def);
    // The range is compared for standard parameters only; an option is described by its labels
    // instead.
    if (!e.option) {
      EXPECT_FLOAT_EQ(info->range.min, e.min);
      EXPECT_FLOAT_EQ(info->range.max, e.max);
    }
    ASSERT_EQ(info->elements.size(), e.labels.size());
    for (std::size_t k = 0; k < e.labels.size(); ++k) {
      EXPECT_EQ(info->elements[k].label.str(), e.labels[k]);
      // An option's value is the position of its label, counted from 0, so the third label is
      // chosen with 2.0. Moving a label changes what a stored value selects.
      EXPECT_EQ(info->elements[k].value, static_cast<float>(k));
    }
  }
  EXPECT_TRUE(streak.MotionReveal());
  EXPECT_TRUE(streak.MotionEnabled());
  EXPECT_TRUE(streak.GenericInertia());
  EXPECT_EQ(streak.DefaultMaterial(), 6);
  EXPECT_TRUE(streak.PreEnabled());  // the taps' weighted colours
  EXPECT_FALSE(streak.StateEnabled());
  EXPECT_FALSE(streak.PreSource().empty());
  EXPECT_TRUE(streak.StateSource().empty());
}

// Slot of a virtual operation in the class's table. Itanium C++ ABI: a pointer
// to a virtual member function holds 1 + the byte offset of its slot.
template <typename Member>
long VirtualSlot(Member member) {
  // Under this ABI the pointer is two words: the slot's offset plus 1, then an adjustment of the
  // object's address, which is not used here.
  std::ptrdiff_t words[2] = {};
  if (sizeof(Member) != sizeof(words)) return -1;  // another ABI
  // C++ has no cast from a member pointer to an integer, so the bytes are copied. With 8-byte
  // pointers a first word of 17 gives (17 - 1) / 8 = slot 2.
  std::memcpy(words, &member, sizeof(words));
  return static_cast<long>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

struct SlotCase {
  const char* name;
  long slot, expected;
};

// An effect of the family with its own choices, to exercise the finalise step.
class ProbeEffect : public FXBase {
 public:
  // As a member of a derived class this can take the address of the base's operations even where
  // they are protected. Slots count from 0, so a virtual operation inserted in the base ahead of
  // one of these moves it and those after it.
  static std::vector<SlotCase> Slots() {
    return {{"GL set-up", VirtualSlot(&ProbeEffect::InitGL), 2},
            {"GL tear-down", VirtualSlot(&ProbeEffect::DeInitGL), 3},
            {"process a frame", VirtualSlot(&ProbeEffect::ProcessOpenGL), 9},
            {"resize", VirtualSlot(&ProbeEffect::Resize), 18},
            {"initialisation hook", VirtualSlot(&ProbeEffect::Init), 19},
            {"update hook", VirtualSlot(&ProbeEffect::Update), 20},
            {"render hook", VirtualSlot(&ProbeEffect::Render), 21},
            {"clean-up hook", VirtualSlot(&ProbeEffect::Clean), 22},
            {"BeforeMainDraw", VirtualSlot(&ProbeEffect::BeforeMainDraw), 23},
            {"AfterMainDraw", VirtualSlot(&ProbeEffect::AfterMainDraw), 24},
            {"AfterFields", VirtualSlot(&ProbeEffect::AfterFields), 25}};
  }

  // The effect's own parameters are added before Finalise, which appends the framework's after
  // them and has to see an own Motion_Sens to leave its motion group out.
  ProbeEffect(const std::string& body, bool ownMotionSens, int make3D, int material, int kind) {
    AddParam(ffglqs::ParamRange::Create("Amount", 0.5f, 0.0f, 1.0f));
    if (ownMotionSens) AddParam(ffglqs::ParamRange::Create("Motion_Sens", 0.3f, 0.0f, 1.0f));
    Finalise(body, make3D, material, kind);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& p : Params()) names.push_back(p->GetName());
    return names;
  }
};

// This body holds neither "inertia" nor "bodyVel", so in the tests below only the text put in
// front of it can turn the generic inertia off.
const char* kPlainBody = "void main()\n{\n\tfragColor = texture(inputTexture, i_uv);\n}\n";

TEST(Finalise, SwitchesFollowTheEffect) {
  // An own Motion_Sens turns both motion switches off, and none of Motion_Mode, Motion and
  // Motion_Decay is added. The list then goes straight from the effect's parameters to Studio_3D.
  const ProbeEffect own(kPlainBody, true, 1, 3, 2);
  EXPECT_FALSE(own.MotionReveal());
  EXPECT_FALSE(own.MotionEnabled());
  EXPECT_EQ(own.Names(),
            (std::vector<std::string>{"Amount", "Motion_Sens", "Studio_3D", "Debris", "Collide",
                                      "Ground", "Material", "Edge_Smooth", "Inertia", "Scope",
                                      "Mask_Source", "Luma_Key", "Render_Scale"}));

  const ProbeEffect flat(kPlainBody, false, 0x100, 0, 2);  // only the low byte counts
  // Index 0 is Amount and 1 to 4 are the framework's four motion parameters. The low byte of 0x100
  // is 0, so index 5 is the one Studio_3D would otherwise take.
  EXPECT_EQ(flat.Names()[4], "Motion_Decay");
  EXPECT_EQ(flat.Names()[5], "Debris") << "no Studio_3D without the 3D option";
  EXPECT_NE(flat.MainSource().find("#define FX_MAKE_3D 0"), std::string::npos);

  // A body that handles inertia itself must not get the generic one on top. The body's text
  // decides this: bodyVel counts even inside a comment, while "Inertia" with a capital does not.
  const ProbeEffect physics("float f(vec2 p) { return inertiaD(p).x; }\n" + std::string(kPlainBody),
                            false, 1, 0, 2);
  EXPECT_FALSE(physics.GenericInertia());
  EXPECT_NE(physics.MainSource().find("#define FX_GENERIC_INERTIA 0"), std::string::npos);
  const ProbeEffect bodyVel("// uses bodyVel\n" + std::string(kPlainBody), false, 1, 0, 2);
  EXPECT_FALSE(bodyVel.GenericInertia());
  const ProbeEffect capital("// Inertia only\n" + std::string(kPlainBody), false, 1, 0, 2);
  EXPECT_TRUE(capital.GenericInertia());
}

// The default material is held to 0 to 9, so -3 is stored as 0 and 12 as 9. Kind 1 starts
// Mask_Source at 1, kind 2 starts Scope at 0, and the unknown kind 7 gets the same defaults as
// kind 0.
TEST(Finalise, DefaultMaterialAndDefaultsKind) {
  struct Case {
    int material, kind;
    int storedMaterial;
    float scope, maskSource;
  } const cases[] = {
      {-3, 0, 0, 1.0f, 0.0f},
      {12, 1, 9, 1.0f, 1.0f},
      {6, 2, 6, 0.0f, 0.0f},
      {4, 7, 4, 1.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const ProbeEffect effect(kPlainBody, false, 1, c.material, c.kind);
    EXPECT_EQ(effect.DefaultMaterial(), c.storedMaterial);
    EXPECT_EQ(effect.GetParam("Scope")->GetValue(), c.scope);
    EXPECT_EQ(effect.GetParam("Mask_Source")->GetValue(), c.maskSource);
  }
}

TEST(VirtualTable, HooksSitInTheirSlots) {
#if defined(_WIN32) || !(defined(__x86_64__) || defined(__i386__))
  // The skip returns from the test, so no slot is compared where the pointer has another layout.
  GTEST_SKIP() << "slots are read through the Itanium C++ ABI of x86";
#endif
  for (const SlotCase& c : ProbeEffect::Slots()) EXPECT_EQ(c.slot, c.expected) << c.name;
}

TEST(MainText, HeaderThenTwentyTwoUniformsThenTheSwitches) {
  KALO_Streak streak;
  const std::string text = streak.MainFragmentText();
  const std::string header = glsl::kFragmentHeader;
  // The header must be a prefix of the text; the substr below relies on the text being at least
  // that long.
  ASSERT_EQ(text.compare(0, header.size(), header), 0);
  // Both loops read on from this one stream, so an extra, missing or swapped line anywhere in the
  // block fails. The uniforms must begin right after the header, and the switches right after the
  // last uniform.
  std::istringstream rest(text.substr(header.size()));
  const char* names[] = {"Length",       "Direction",   "Threshold",   "Darken",  "Keep",
                         "Volume_3D",    "Mix",         "Motion_Mode", "Motion",  "Motion_Sens",
                         "Motion_Decay", "Studio_3D",   "Debris",      "Collide", "Ground",
                         "Material",     "Edge_Smooth", "Inertia",     "Scope",   "Mask_Source",
                         "Luma_Key",     "Render_Scale"};
  std::string line;
  for (const char* name : names) {
    std::getline(rest, line);
    EXPECT_EQ(line, std::string("uniform float ") + name + ";");
  }
  const char* switches[] = {"#define FX_GENERIC_INERTIA 1", "#define FX_MAKE_3D 1",
                            "#define FX_MOTION_REVEAL 1"};
  for (const char* expected : switches) {
    std::getline(rest, line);
    EXPECT_EQ(line, expected);
  }
  // The first and the last match are the same position only if there is no second main, which GLSL
  // would reject as a redefinition.
  EXPECT_EQ(text.find("void main()"), text.rfind("void main()")) << "one main only";
  EXPECT_NE(text.find("void fxMainOrvo()"), std::string::npos);
}

}  // namespace
}  // namespace orvo::test
