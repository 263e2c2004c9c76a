// The Kdenlive effect description read the way Kdenlive reads it, and the
// values it hands MLT taken through the module's own mapping to the plugin.
// Kdenlive's reading (KDE/kdenlive, src/assets/model/assetparametermodel.cpp
// and src/widgets/doublewidget.cpp; its data/effects/README.md; Debian's
// shipped frei0r_colorize.xml, default="0.5" max="360" factor="360" for 180):
// - the MLT property starts as "default" exactly as written (the model's
//   constructor sets it unchanged), so frei0r gets it in its own 0..1;
// - the slider shows that value times "factor" ("factor" absent: 1), between
//   "min" and "max" as written;
// - a value the user sets on the slider reaches MLT divided by "factor";
// - a "list" parameter's MLT property is the "default" text.
// Every parameter of the catalogue is there, in order; the slider shows the
// plugin's default and range in the plugin's own units, and what it sets is
// what the plugin gets. `orvo-host params --frei0r` prints the table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HostProcess.h"
#include "Hostkit.h"
#include "ParamMapping.h"

namespace {

struct XmlParameter {
  std::string type, name, defaultText, min, max, factor, paramlist;
};

std::string Attribute(const std::string& tag, const std::string& name) {
  const std::regex pattern(" " + name + "=\"([^\"]*)\"");
  std::smatch match;
  return std::regex_search(tag, match, pattern) ? match[1].str() : std::string();
}

std::string DescriptionText() {
  std::ifstream file(std::string(ORVO_SOURCE_DIR) + "/frei0r/frei0r_orvo_ridevu.xml");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<XmlParameter> ReadParameters(const std::string& xml) {
  std::vector<XmlParameter> parameters;
  const std::regex tagPattern("<parameter [^>]*>");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tagPattern);
       it != std::sregex_iterator(); ++it) {
    const std::string tag = it->str();
    parameters.push_back({Attribute(tag, "type"), Attribute(tag, "name"),
                          Attribute(tag, "default"), Attribute(tag, "min"), Attribute(tag, "max"),
                          Attribute(tag, "factor"), Attribute(tag, "paramlist")});
  }
  return parameters;
}

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// What Kdenlive's slider of a ranged parameter works with.
struct KdenliveSlider {
  double factor, min, max, mltDefault;
  double Shown(double mltValue) const { return mltValue * factor; }
  double ToMlt(double shown) const { return shown / factor; }
};

KdenliveSlider SliderOf(const XmlParameter& x) {
  return {x.factor.empty() ? 1.0 : Number(x.factor), Number(x.min), Number(x.max),
          Number(x.defaultText)};
}

// The plugin's value for what MLT hands frei0r, through the module's mapping.
double PluginValue(const orvo::frei0r::Frei0rParam& param, double frei0r) {
  float ffgl = 0.0f;
  std::string error;
  EXPECT_TRUE(orvo::frei0r::FfglFromNumber(param, frei0r, &ffgl, &error)) << error;
  return ffgl;
}

TEST(KdenliveDescription, ShowsEveryParameterAtThePluginsDefaultInItsOwnUnits) {
  std::string error;
  auto plugin = hostkit::PluginLibrary::Load(ORVO_PLUGIN_PATH, &error);
  ASSERT_TRUE(plugin) << error;
  ASSERT_TRUE(plugin->Initialise());
  const auto catalogue = plugin->ReadCatalogue(&error);
  ASSERT_TRUE(catalogue) << error;
  const std::vector<orvo::frei0r::Frei0rParam> params = orvo::frei0r::MapCatalogue(*catalogue);
  const std::string xml = DescriptionText();
  EXPECT_NE(xml.find("<effect tag=\"frei0r.orvo_ridevu\" id=\"frei0r.orvo_ridevu\">"),
            std::string::npos);
  const std::vector<XmlParameter> described = ReadParameters(xml);
  ASSERT_EQ(described.size(), params.size());
  for (std::size_t i = 0; i < described.size(); ++i) {
    const hostkit::ParameterInfo& p = params[i].ffgl;
    const XmlParameter& x = described[i];
    SCOPED_TRACE(p.name);
    EXPECT_EQ(x.name, p.name);
    if (p.IsOption()) {
      EXPECT_EQ(x.type, "list");
      std::string labels;
      for (const auto& option : p.options) labels += (labels.empty() ? "" : ";") + option.label;
      EXPECT_EQ(x.paramlist, labels);
      float ffgl = 0.0f;
      EXPECT_TRUE(orvo::frei0r::FfglFromText(params[i], x.defaultText, &ffgl, &error)) << error;
      EXPECT_EQ(ffgl, p.defaultValue);
      continue;
    }
    EXPECT_EQ(x.type, "animated");
    const KdenliveSlider slider = SliderOf(x);
    const double tolerance = 1e-4 * (p.maximum - p.minimum);
    // Shown: the plugin's default and range in its own units.
    EXPECT_NEAR(slider.Shown(slider.mltDefault), p.defaultValue, tolerance);
    EXPECT_NEAR(slider.min, p.minimum, tolerance);
    EXPECT_NEAR(slider.max, p.maximum, tolerance);
    // Rendered: the plugin gets what the slider shows, at the start and at
    // either end of the slider.
    EXPECT_NEAR(PluginValue(params[i], slider.mltDefault), p.defaultValue, tolerance);
    for (const double shown : {slider.min, slider.max})
      EXPECT_NEAR(PluginValue(params[i], slider.ToMlt(shown)), shown, tolerance) << shown;
  }
  plugin->Deinitialise();
}

// The effect's description, which Kdenlive shows where the effect is picked,
// says that its render needs "Parallel processing" off.
TEST(KdenliveDescription, SaysParallelProcessingMustBeOff) {
  const std::string xml = DescriptionText();
  std::smatch match;
  ASSERT_TRUE(std::regex_search(xml, match, std::regex("<description>([^<]*)")));
  EXPECT_NE(match[1].str().find("\"Parallel processing\" off"), std::string::npos) << match[1];
}

}  // namespace

// `orvo-host params --frei0r` prints the table docs/frei0r.md and INSTALL.txt show:
// frei0r's types and defaults (0..1 over a range; option labels).
TEST(Frei0rParamsTable, ShowsTypesDefaultsAndRangesAsFrei0rSeesThem) {
  const orvo::test::ProcessResult table = orvo::test::RunHost("params --frei0r");
  ASSERT_EQ(table.exitCode, 0) << table.output;
  for (const char* row : {"1     Direction      double  0                  0 .. 360 as 0..1",
                          "10    Motion_Decay   double  0.929293           0 .. 0.99 as 0..1",
                          "15    Material       string  None               one of: None, Auto,",
                          "17    Inertia        double  0.5                0 .. 2 as 0..1"})
    EXPECT_NE(table.output.find(row), std::string::npos) << row << "\n" << table.output;
}
