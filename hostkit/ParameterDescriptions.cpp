/*
 * Looks up a one-line help text for a parameter of a single known plugin. The texts sit in a
 * constant table built into the program, and the lookup checks the plugin identifier before
 * scanning the table for the name. No state changes and no plugin is called, so it can be used
 * before any library is loaded.
 */
#include "ParameterDescriptions.h"

namespace hostkit {
namespace {

// Both pointers refer to string literals, so entries own nothing and stay valid for the whole run.
struct Description {
  const char* name;
  const char* text;
};

// In the plugin's order. The meanings are the effect's own; "Debris" and
// "Material" also say what they need, since pieces are born only on the edge
// of a masked figure.
constexpr Description kOrvoRidevu[] = {
    {"Length", "streak length: at 1 a streak reaches half the frame height"},
    {"Direction", "direction the streaks are thrown, degrees counter-clockwise (0 right, 90 up)"},
    {"Threshold", "brightness above which a pixel starts to streak (softly over the next 0.35)"},
    {"Darken", "how much the picture under the streaks is darkened (up to 70%)"},
    {"Keep", "how much of the picture is kept under the streaks"},
    {"Volume_3D", "3D volume lighting of the effect's colour"},
    {"Mix",
     "the input (0; still moved by \"Inertia\" unless that is 0) to the full effect (1), colour "
     "and alpha"},
    {"Motion_Mode", "\"Motion\": the effect shows only where the picture moved"},
    {"Motion", "how strictly \"Motion_Mode\" \"Motion\" limits the effect to movement"},
    {"Motion_Sens", "how small a change of the picture counts as movement"},
    {"Motion_Decay", "how long movement stays marked (the reveal's trail and debris births)"},
    {"Studio_3D", "studio lighting of the picture as a 3D relief"},
    {"Debris",
     "how many pieces break off moving figure edges (96 at most); needs \"Material\" other than "
     "\"None\" and \"Scope\" \"Person\" with a keyed (alpha) input or \"Mask_Source\" \"Luma "
     "Key\""},
    {"Collide",
     "how strongly pieces bounce off the figure, the floor and the frame sides (0: not)"},
    {"Ground", "1: pieces land on the bottom edge; 0: they fall through"},
    {"Material",
     "what the pieces are made of (\"Auto\": \"Light\"); \"None\" switches debris off; needs "
     "\"Debris\" above 0 and \"Scope\" \"Person\" with a figure mask"},
    {"Edge_Smooth", "smoothing over time of the figure's mask and of keyed alpha"},
    {"Inertia", "springy lag and overshoot of the picture behind movement; how hard debris flies"},
    {"Scope",
     "\"Full Frame\": the whole picture counts as the figure (no edge, so no debris); \"Person\": "
     "the figure that \"Mask_Source\" finds"},
    {"Mask_Source",
     "with \"Scope\" \"Person\": the figure is the input's alpha (keyed input) or a luma key "
     "(opaque input)"},
    {"Luma_Key", "with \"Mask_Source\" \"Luma Key\": the brightness above which a pixel is figure"},
    {"Render_Scale",
     "resolution of the effect pass: \"Auto\" (full up to the pixel count of 3840x2160), "
     "\"Full\", \"75%\" or \"50%\""},
};

}  // namespace

// Names must match exactly, including case and underscores: "Motion_Mode" finds its text, while
// the display form "Motion Mode" or "motion_mode" gives an empty string. Callers therefore pass
// the raw parameter name. The result is a fresh copy that the caller owns.
std::string ParameterDescription(const std::string& pluginId, const std::string& name) {
  if (pluginId != "Q7R2") return "";
  // Compares whole strings, not prefixes, so "Motion" passes over "Motion_Mode", which stands
  // before it. If a name were entered twice, the first entry would win.
  for (const Description& d : kOrvoRidevu)
    if (name == d.name) return d.text;
  // A parameter missing from the table ends here, so a renamed one loses its text silently until
  // its entry is renamed too.
  return "";
}

}  // namespace hostkit
