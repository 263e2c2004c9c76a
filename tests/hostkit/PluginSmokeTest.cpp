// The built plugin driven end to end through the hosting library: the
// plugin-level questions, one instance, one frame, and tear-down.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "Hostkit.h"
#include "support/GLTestContext.h"

namespace {

// Drives the built plugin in a GL context, with the library loaded anew for each test. One test
// asks the plugin-level questions without an instance; the others create a 64x36 instance. The
// frame test uploads an input, sets the time, processes one frame into a host framebuffer and
// checks the GL state left behind before tearing down. The round trip sets parameters by name and
// text and reads them back as a number and as display text.
class PluginSmoke : public orvo::test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    std::string error;
    plugin_ = hostkit::PluginLibrary::Load(ORVO_PLUGIN_PATH, &error);
    ASSERT_TRUE(plugin_) << error;
  }
  std::unique_ptr<hostkit::PluginLibrary> plugin_;
};

TEST_F(PluginSmoke, IdentityAndCatalogueReadWithoutInstance) {
  ASSERT_TRUE(plugin_->Initialise());
  const auto info = plugin_->Info();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->uniqueId, "Q7R2");
  EXPECT_EQ(info->name, "Orvo Ridevu");
  EXPECT_EQ(info->type, FF_EFFECT);
  std::string error;
  const auto catalogue = plugin_->ReadCatalogue(&error);
  ASSERT_TRUE(catalogue) << error;
  // The same count is expected of an instance's parameters in OneFrameAt64x36; adding or removing
  // a parameter changes both.
  ASSERT_EQ(catalogue->Size(), 22u);
  // The lookup is given lower case and a space, while the record's own field holds Render_Scale;
  // both have to lead to the same parameter.
  const hostkit::ParameterInfo* scale = catalogue->Find("render scale");
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->nameField, "Render_Scale");
  EXPECT_EQ(scale->options.size(), 4u);
}

TEST_F(PluginSmoke, OneFrameAt64x36) {
  std::string error;
  auto instance = hostkit::Instance::Create(*plugin_, 64, 36, &error);
  ASSERT_TRUE(instance) << error;
  EXPECT_EQ(instance->Parameters().Size(), 22u);
  // Indexes are positions in the catalogue, so this also fails when a parameter is inserted before
  // Volume 3D.
  EXPECT_EQ(instance->Parameters()[5].displayName, "Volume 3D");

  std::vector<std::uint8_t> pixels(64 * 36 * 4);
  // The cast wraps at 256, giving a varied pattern: byte 36 is 252 and byte 37 is 3.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  // Overwrites the fourth byte of each pixel, so the image is opaque whatever the pattern put
  // there.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  hostkit::InputTexture input;
  ASSERT_TRUE(input.Upload(pixels.data(), 64, 36));
  hostkit::HostFramebuffer output;
  ASSERT_TRUE(output.Create(64, 36));

  ASSERT_TRUE(instance->SetTime(1.0 / 30.0));
  const hostkit::FrameReport report = instance->ProcessFrame(input, output);
  EXPECT_TRUE(report.Succeeded()) << report.Describe();
  EXPECT_EQ(report.glError, 0u) << report.Describe();
  // Program 0 means the plugin has unbound its shader, and the next check that the host's
  // framebuffer is bound again.
  EXPECT_EQ(report.after.program, 0) << report.Describe();
  EXPECT_EQ(report.after.drawFramebuffer, static_cast<int>(output.Framebuffer()))
      << report.Describe();
  EXPECT_TRUE(instance->Deinstantiate());
  // Unbinds the output before it is destroyed at the end of the scope.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace

namespace {

// The instance-level calls carry their records correctly: values by name and
// label come back through code 9 and the display text, and both shapes of the
// events call answer.
TEST_F(PluginSmoke, InstanceCallsRoundTripThroughThePlugin) {
  std::string error;
  auto instance = hostkit::Instance::Create(*plugin_, 64, 36, &error);
  ASSERT_TRUE(instance) << error;
  struct Case {
    const char* name;
    const char* value;
    float expected;
    const char* display;
  };
  // The first two rows give an option's label, whose value is not the number in the text: "50%"
  // stands for 3. The last two give the number itself.
  const Case cases[] = {{"render scale", "50%", 3.0f, "3.000000"},
                        {"Material", "sparks", 9.0f, "9.000000"},
                        {"Direction", "270", 270.0f, "270.000000"},
                        {"Volume 3D", "0.25", 0.25f, "0.250000"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(instance->SetParameter(c.name, c.value, &error)) << c.name << ": " << error;
    // Exact comparison holds because 3, 9, 270 and 0.25 all have exact float forms.
    EXPECT_EQ(instance->GetParameter(c.name), c.expected) << c.name;
    const auto* info = instance->Parameters().Find(c.name);
    ASSERT_NE(info, nullptr) << c.name;
    EXPECT_EQ(instance->DisplayText(info->index), std::string(c.display)) << c.name;
  }
  // An unknown name must fail and list the valid ones, starting with Length.
  EXPECT_FALSE(instance->SetParameter("Speed", "1", &error));
  EXPECT_NE(error.find("valid names: Length"), std::string::npos) << error;

  EXPECT_EQ(instance->PendingEventCount(), 0u);
  const auto events = instance->TakeEvents(4);
  // An empty list is a valid answer here and differs from no answer, which would fail this line.
  ASSERT_TRUE(events);
  EXPECT_TRUE(events->empty());
  EXPECT_EQ(instance->InputStatus(0), 1u);
  EXPECT_FALSE(instance->InputStatus(1));
  EXPECT_TRUE(instance->SetBeat(128.0f, 0.5f));
  EXPECT_TRUE(instance->SetSampleRate(48000));
  EXPECT_TRUE(instance->Resize(32, 18));
  // Without an instance, instance-level codes fail.
  EXPECT_TRUE(hostkit::Failed(plugin_->CallWithIndex(FF_GET_PARAMETER_DISPLAY, 0)));
}

}  // namespace
