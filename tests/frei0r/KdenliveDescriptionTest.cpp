// The parameters as frei0r hosts see them, in the texts that ship: the
// Kdenlive effect description must hold every parameter of the catalogue, in
// order, with its default and with the range Kdenlive shows divided back to
// frei0r's 0..1 by "factor"; `orvo-host params --frei0r` prints the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HostProcess.h"
#include "Hostkit.h"

namespace {

struct XmlParameter {
  std::string type, name, defaultText, min, max, factor, paramlist;
};

std::string Attribute(const std::string& tag, const std::string& name) {
  const std::regex pattern(" " + name + "=\"([^\"]*)\"");
  std::smatch match;
  return std::regex_search(tag, match, pattern) ? match[1].str() : std::string();
}

std::vector<XmlParameter> ReadDescription() {
  std::ifstream file(std::string(ORVO_SOURCE_DIR) + "/frei0r/frei0r_orvo_ridevu.xml");
  std::stringstream text;
  text << file.rdbuf();
  const std::string xml = text.str();
  EXPECT_NE(xml.find("<effect tag=\"frei0r.orvo_ridevu\" id=\"frei0r.orvo_ridevu\">"),
            std::string::npos);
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

TEST(KdenliveDescription, NamesEveryParameterWithItsDefaultAndRange) {
  std::string error;
  auto plugin = hostkit::PluginLibrary::Load(ORVO_PLUGIN_PATH, &error);
  ASSERT_TRUE(plugin) << error;
  ASSERT_TRUE(plugin->Initialise());
  const auto catalogue = plugin->ReadCatalogue(&error);
  ASSERT_TRUE(catalogue) << error;
  const std::vector<XmlParameter> described = ReadDescription();
  ASSERT_EQ(described.size(), catalogue->Size());
  for (std::size_t i = 0; i < described.size(); ++i) {
    const hostkit::ParameterInfo& p = (*catalogue)[i];
    const XmlParameter& x = described[i];
    SCOPED_TRACE(p.name);
    EXPECT_EQ(x.name, p.name);
    if (p.IsOption()) {
      EXPECT_EQ(x.type, "list");
      std::string labels;
      for (const auto& option : p.options) labels += (labels.empty() ? "" : ";") + option.label;
      EXPECT_EQ(x.paramlist, labels);
      EXPECT_EQ(x.defaultText, p.LabelFor(p.defaultValue));
      continue;
    }
    EXPECT_EQ(x.type, "animated");
    // Kdenlive hands frei0r value / factor, which the module maps over
    // minimum..maximum: that is the value itself only for ranges from 0.
    EXPECT_FLOAT_EQ(p.minimum, 0.0f);
    EXPECT_FLOAT_EQ(std::strtof(x.min.c_str(), nullptr), p.minimum);
    EXPECT_FLOAT_EQ(std::strtof(x.max.c_str(), nullptr), p.maximum);
    EXPECT_FLOAT_EQ(std::strtof(x.factor.c_str(), nullptr), p.maximum - p.minimum);
    EXPECT_FLOAT_EQ(std::strtof(x.defaultText.c_str(), nullptr), p.defaultValue);
  }
  plugin->Deinitialise();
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
