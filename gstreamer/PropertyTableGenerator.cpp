// Writes the element's property table from the plugin's catalogue at build
// time: gst-inspect-1.0 and GStreamer's registry scan must list every
// property with no display, no GL and no FFGL library at hand, so the element
// carries the table rather than loading the plugin in class set-up.
//   orvo-gst-property-table <FFGL plugin> <header to write>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "EffectPlugin.h"
#include "ParameterDescriptions.h"

namespace {

// Makes a C++ string literal: a quote or backslash gets a backslash before it, so a"b becomes
// "a\"b".
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Lower case, every run of other characters than letters and digits one "-".
std::string Nick(const std::string& text) {
  std::string out;
  bool gap = false;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      // The "-" is written only when another letter or digit follows, so none ends up at either
      // end: " Soft & Warm!" gives "soft-warm".
      if (gap && !out.empty()) out += '-';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      gap = false;
    } else {
      gap = true;
    }
  }
  return out;
}

// Drops the separators and raises the first character of each word, leaving the rest as it is:
// "light_RGB_mode" gives "LightRGBMode".
std::string CamelCase(const std::string& text) {
  std::string out;
  bool upper = true;
  for (const char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      upper = true;
      continue;
    }
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return out;
}

std::string Float(float value) {
  std::ostringstream out;
  // Nine significant digits are enough for any float to read back as exactly the same value.
  out.precision(9);
  out << value;
  std::string text = out.str();
  // A literal such as 1f is not valid C++, so "1" becomes "1.0f". A text with a point or an
  // exponent, such as "1e-05", needs only the suffix.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text + "f";
}

// The allowed values as they appear in a property's description. Options are listed by nick, the
// same text the generated table holds for them.
std::string Range(const hostkit::ParameterInfo& p) {
  if (p.IsOption()) {
    std::string list;
    for (const auto& o : p.options) list += (list.empty() ? "" : ", ") + Nick(o.label);
    return "one of: " + list;
  }
  if (p.type == FF_TYPE_BOOLEAN) return "true or false";
  std::ostringstream out;
  out << p.minimum << " .. " << p.maximum;
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <FFGL plugin> <header to write>\n", argv[0]);
    // Wrong usage exits with 2; a plugin that does not load, or a header that cannot be opened,
    // exits with 1.
    return 2;
  }
  std::string error;
  const auto plugin = hostkit::EffectPlugin::Load(argv[1], &error);
  if (!plugin) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::string pluginId = plugin->Info().uniqueId;
  // Two streams because the rows point to the option arrays, which must be declared before the
  // table in the header.
  std::ostringstream options, rows;
  for (const auto& p : plugin->Catalogue().Parameters()) {
    std::string name = p.name;
    // "Light_Colour" becomes "light-colour".
    for (char& c : name) c = c == '_' ? '-' : static_cast<char>(std::tolower(c));
    std::string description = hostkit::ParameterDescription(pluginId, p.name);
    // A parameter without a description falls back to its display name. The range follows in
    // either case, as in "Length (0 .. 1)".
    description = (description.empty() ? p.displayName : description) + " (" + Range(p) + ")";
    std::string kind = "Number", optionList = "nullptr", enumName = "nullptr";
    if (p.IsOption()) {
      kind = "Option";
      // The plugin's index makes the array name unique: parameter 7 gets kOptions7, and its row
      // refers to it by that name.
      optionList = "kOptions" + std::to_string(p.index);
      enumName = Quoted("GstOrvoRidevu" + CamelCase(p.name));
      options << "inline constexpr OptionSpec " << optionList << "[] = {\n";
      for (const auto& o : p.options)
        options << "    {" << Quoted(o.label) << ", " << Quoted(Nick(o.label)) << ", "
                << Float(o.value) << "},\n";
      options << "};\n";
    } else if (p.type == FF_TYPE_BOOLEAN) {
      kind = "Boolean";
    }
    // The fields are initialised by position, so their order here must match PropertyEntry. Types
    // other than option and boolean stay "Number", with nullptr and 0 for the option fields.
    rows << "    {" << p.index << "u, " << Quoted(name) << ", " << Quoted(p.displayName) << ", "
         << Quoted(description) << ", PropertyKind::" << kind << ", " << Float(p.minimum) << ", "
         << Float(p.maximum) << ", " << Float(p.defaultValue) << ", " << optionList << ", "
         << p.options.size() << ", " << enumName << "},\n";
  }
  std::ofstream out(argv[2]);
  out << "// Generated at build time from the catalogue of " << plugin->Info().name
      << " by orvo-gst-property-table: edit the plugin, not this file.\n"
      << "#pragma once\n\n#include \"PropertyEntry.h\"\n\nnamespace orvo::gst {\n\n"
      << options.str() << "\ninline constexpr PropertyEntry kProperties[] = {\n"
      << rows.str() << "};\n\n}  // namespace orvo::gst\n";
  // The stream tests false when the file could not be opened, which lets the build stop on the
  // exit code.
  return out ? 0 : 1;
}
