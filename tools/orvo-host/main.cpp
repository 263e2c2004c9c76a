// orvo-host: renders clips, stills, contact sheets and benchmarks through an
// FFGL effect plugin on a headless OpenGL 4.1 core context, or plays them live
// in a preview window.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "HostError.h"
#include "commands/Commands.h"
#include "commands/preview/PreviewKeys.h"

namespace {

// Differs from the 1 that main returns once parsing is done, so a script can tell a bad command
// line from a failed run.
constexpr int kUsageError = 2;  // a command line that cannot be parsed

// A number above `low` (or equal to it when `inclusive`), said in plain words.
CLI::Validator Above(double low, bool inclusive) {
  // CLI11 reads an empty result as accepted and any other text as the error message. Both settings
  // are captured by value because the validator is called long after this function has returned.
  return CLI::Validator(
      [low, inclusive](std::string& text) -> std::string {
        double value = 0.0;
        const bool number = CLI::detail::lexical_cast(text, value);
        // Text that is not a number falls through to the message too. With low at 0, "0" passes
        // for --crf, which is inclusive, and fails for --bpm, which is not.
        if (number && (inclusive ? value >= low : value > low)) return {};
        return inclusive ? "must be 0 or more, not " + text : "must be positive, not " + text;
      },
      "");
}

// Adds the options that render, sheet, bench and preview have in common. CLI11 keeps references
// into `in` and writes through them during the parse, so the struct must outlive the app's
// parsing; main holds one per command.
void AddInputOptions(CLI::App* command, orvohost::InputOptions& in, bool sizeList) {
  command->add_option("INPUT", in.input, "video file, still image or pattern like frames%04d.png");
  command->add_flag("--demo", in.demo, "use the built-in demo clip (640x360, 30 fps)");
  // Bench passes true and registers its own --size that collects a list; adding the option here as
  // well would make CLI11 throw for a duplicate name.
  if (!sizeList)
    command->add_option("--size", in.size,
                        "host viewport WIDTHxHEIGHT (default: the input's size)");
  // The callback also sets fpsGiven, so that a rate typed by the user can be told from the field's
  // initial value, even if the two are equal.
  command->add_option_function<double>(
      "--fps", [&in](double fps) { in.fps = fps, in.fpsGiven = true; },
      "output frames per second (default: the input's rate); a video is resampled in time as "
      "ffmpeg's -r does, frames dropped or repeated, so its duration and audio stay in sync; "
      "images of a sequence are shown one a frame at this rate");
  command->add_option("--start", in.start, "start this many seconds into the input");
  command
      ->add_option_function<std::string>(
          "--fit",
          [&in](const std::string& fit) {
            // The IsMember check runs before this callback, so the last branch is reached only for
            // "fit".
            in.fit = fit == "stretch" ? orvohost::FitMode::Stretch
                     : fit == "fill"  ? orvohost::FitMode::Fill
                                      : orvohost::FitMode::Fit;
          },
          "stretch, fit (default: whole, transparent bars) or fill (cropped) for another aspect")
      ->check(CLI::IsMember({"stretch", "fit", "fill"}));
}

// Each use of the option takes exactly one value, so a vector option does not swallow the INPUT
// that follows it, and TakeAll keeps the values of every use. "--param A=1 --param B=2" leaves two
// entries, in that order.
CLI::Option* AddRepeatable(CLI::App* command, const std::string& name,
                           std::vector<std::string>& values, const std::string& help) {
  return command->add_option(name, values, help)
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// Both flags write the same field, and with neither given it keeps the value its struct starts
// with.
void AddOverwriteFlags(CLI::App* command, orvohost::Overwrite& overwrite) {
  command->add_flag_callback(
      "-y", [&overwrite] { overwrite = orvohost::Overwrite::Always; },
      "overwrite an existing file (a FIFO or device is written to without it)");
  command->add_flag_callback(
      "-n", [&overwrite] { overwrite = orvohost::Overwrite::Never; },
      "never overwrite an existing file");
}

}  // namespace

// Declares every command with its own options struct, parses the line, then runs the one command
// chosen. The plugin is loaded only after a successful parse, so help, usage errors and the codec
// list do not depend on it. A command's return value becomes the exit status.
int main(int argc, char** argv) {
  // Named here, so that Usage: shows the program's name and not its path.
  CLI::App app{"orvo-host: renders video through an FFGL effect plugin, headless", "orvo-host"};
  // Zero commands must be allowed here because --version stands alone; the check after the parse
  // catches a missing command in the other cases.
  app.require_subcommand(0, 1);
  app.footer("The guide, with examples of every command: docs/orvo-host.md");
  bool version = false;
  app.add_flag("--version", version, "print the host's and the plugin's versions");
  // Lets an option of the main program come after the command, as in "render in.mp4 --plugin
  // FILE". Subcommands take this setting over when they are created, so it has to be set before
  // the first add_subcommand.
  app.fallthrough();
  // Filled in before the option is added, because capture_default_str copies the value of that
  // moment into the help text.
  std::string plugin = orvohost::DefaultPluginPath();
  app.add_option("--plugin", plugin, "FFGL 2.x effect plugin to load")->capture_default_str();

  orvohost::RenderOptions render;
  CLI::App* renderCommand = app.add_subcommand("render", "render an input through the plugin");
  AddInputOptions(renderCommand, render.in, false);
  renderCommand->add_option(
      "-o,--output", render.output,
      "OUTPUT.mp4, .mov, .mkv, .webm, .png or %04d.png; - is standard output; a symlink, FIFO "
      "or device is written through");
  AddRepeatable(renderCommand, "--param", render.params,
                "NAME=VALUE or NAME=SECONDS:VALUE,...; NAME or display name, VALUE a number "
                "or option label");
  // framesGiven separates a count the user typed from the field's initial value.
  renderCommand->add_option_function<long>(
      "--frames", [&render](long frames) { render.frames = frames, render.framesGiven = true; },
      "number of frames to render (at least 1)");
  renderCommand->add_option("--to", render.to, "render up to this time of the input, seconds");
  renderCommand->add_option("--duration", render.duration, "render this many seconds");
  renderCommand->add_flag("--realtime", render.realtime, "host time from the wall clock");
  renderCommand->add_flag("-q,--quiet", render.quiet, "no progress output");
  renderCommand->add_option("--background", render.background,
                            "composite over this colour (#RRGGBB or a name); .mp4 uses black");
  renderCommand->add_option("--preset", render.preset, "load parameter values from FILE.json");
  renderCommand->add_option("--save-preset", render.savePreset,
                            "after a successful render, write every parameter value it used "
                            "(keyframes too), --param-ease and --bpm to FILE.json");
  renderCommand->add_flag("--force", render.force,
                          "load a --preset made for another plugin, with a warning");
  renderCommand->add_flag("--param-ease", render.ease, "keyframes move with a smooth step");
  // A tempo of 0 or less is refused during the parse and so ends with status 2 before the plugin
  // is loaded.
  renderCommand->add_option("--bpm", render.bpm, "send beat information at this tempo")
      ->check(Above(0.0, false));
  renderCommand->add_option("-f,--format", render.format,
                            "container: mp4, mov, mkv, webm or nut (needed for -o -), or null: "
                            "render and discard (for timing)");
  // Only "json" turns the flag on; "text" sets it to false, and any other word is a parse error.
  renderCommand
      ->add_option_function<std::string>(
          "--progress",
          [&render](const std::string& mode) { render.jsonProgress = mode == "json"; },
          "json: one JSON line per frame on standard error")
      ->check(CLI::IsMember({"json", "text"}));
  renderCommand->add_option("--codec", render.codec,
                            "h264, hevc, prores, ffv1, vp9, qtrle or png (default: by extension)");
  // The pointer is kept for --quality, which excludes this option: a line with both is a parse
  // error. 0 is a valid value here, hence the inclusive check.
  CLI::Option* crf =
      renderCommand
          ->add_option("--crf", render.crf,
                       "the codec's rate-control value (crf, or qscale for prores); not with "
                       "--quality")
          ->check(Above(0.0, true));
  renderCommand->add_option("--quality", render.quality, "low, medium, high (default) or best")
      ->excludes(crf);
  renderCommand->add_flag("--no-audio", render.noAudio, "leave the input's audio out");
  AddOverwriteFlags(renderCommand, render.overwrite);
  renderCommand->add_flag("--keep-partial", render.keepPartial,
                          "on Ctrl-C or SIGTERM keep the frames written so far as a complete file");
  renderCommand->add_flag("--ignore-errors", render.ignoreErrors,
                          "a damaged input ends the render with the frames before the damage");
  renderCommand->add_flag("--serial", render.serial,
                          "decode, render and encode one frame at a time on one thread (slower)");

  orvohost::ParamsOptions params;
  CLI::App* paramsCommand = app.add_subcommand("params", "list the plugin's parameters");
  paramsCommand->add_flag("--json", params.json, "print JSON");
  paramsCommand->add_flag("--frei0r", params.frei0r, "as frei0r hosts see them (orvo_ridevu)");

  orvohost::SheetOptions sheet;
  CLI::App* sheetCommand = app.add_subcommand("sheet", "a labelled grid of parameter values");
  AddInputOptions(sheetCommand, sheet.in, false);
  // Unlike the -o of render, this one is marked as required, so leaving it out already fails in
  // the parse.
  sheetCommand->add_option("-o,--output", sheet.output, "SHEET.png")->required();
  AddRepeatable(sheetCommand, "--sweep", sheet.sweeps,
                "NAME=A:B:N, NAME=V1,V2,... or an option NAME (all labels); one or two");
  AddRepeatable(sheetCommand, "--param", sheet.params, "NAME=VALUE held in every cell");
  sheetCommand->add_option("--at", sheet.at,
                           "seconds after --start of the frame shown (default 1)");
  sheetCommand->add_flag("-q,--quiet", sheet.quiet, "no progress output");
  sheetCommand->add_option("--background", sheet.background, "cell background colour");
  sheetCommand->add_option("--wrap", sheet.wrap, "with one sweep: start a new row after N cells");
  AddOverwriteFlags(sheetCommand, sheet.overwrite);

  orvohost::BenchOptions bench;
  CLI::App* benchCommand = app.add_subcommand("bench", "time frames per viewport size");
  // True leaves out the shared single --size, which makes room for the repeatable one below.
  AddInputOptions(benchCommand, bench.in, true);
  AddRepeatable(benchCommand, "--size", bench.sizes, "WIDTHxHEIGHT, repeatable (default 640x360)");
  AddRepeatable(benchCommand, "--param", bench.params, "NAME=VALUE");
  benchCommand->add_option("--frames", bench.frames, "measured frames per size (default 30)");
  benchCommand->add_option("--warmup", bench.warmup, "frames before measuring (default 10)");
  benchCommand->add_flag("--json", bench.json, "print JSON");
  benchCommand->add_flag("--passes", bench.passes,
                         "also the plugin's GPU timer per pass group (sets FX_PASS_TIMES; frames "
                         "and warm-up round up to multiples of 30)");

  orvohost::PreviewOptions preview;
  CLI::App* previewCommand =
      app.add_subcommand("preview", "a window playing the input through the plugin, with controls");
  AddInputOptions(previewCommand, preview.in, false);
  AddRepeatable(previewCommand, "--param", preview.params, "NAME=VALUE or NAME=SECONDS:VALUE,...");
  previewCommand->add_option("--preset", preview.preset, "load parameter values from FILE.json");
  previewCommand->add_option("--save-preset", preview.savePreset,
                             "the file the \"Save preset\" button writes");
  previewCommand->add_flag("--param-ease", preview.ease, "keyframes move with a smooth step");
  previewCommand->add_option("--bpm", preview.bpm, "send beat information at this tempo")
      ->check(Above(0.0, false));
  // Kept so that --screenshot can name it in needs: the picture is taken before closing, and a
  // screenshot without a frame count is a parse error.
  CLI::Option* previewFrames =
      previewCommand->add_option("--frames", preview.frames, "play this many frames, then close");
  previewCommand
      ->add_option("--screenshot", preview.screenshot,
                   "write the window as PNG before closing (needs --frames)")
      ->needs(previewFrames);
  AddRepeatable(previewCommand, "--set", preview.sets,
                "NAME=VALUE set through the panel's control");
  AddOverwriteFlags(previewCommand, preview.overwrite);
  // The text comes from the header that declares the key mapping, so the keys are described in one
  // place.
  previewCommand->footer(std::string("Keys: ") + orvohost::kPreviewKeysHelp);

  // Has no options struct; main only asks whether the command was parsed.
  CLI::App* codecsCommand =
      app.add_subcommand("codecs", "list the video codecs this FFmpeg can write");

  // Bare, the program explains itself.
  if (argc <= 1) {
    // Handled before the parse, where an empty line would count as a missing command and end with
    // status 2 and not 0.
    std::printf("%s", app.help().c_str());
    return 0;
  }
  try {
    app.parse(argc, argv);
    // RequiredError is a ParseError, so this joins the handler below and gets the same prefix and
    // status as CLI11's own complaints.
    if (!version && app.get_subcommands().empty())
      throw CLI::RequiredError("a command (render, sheet, params, bench, preview or codecs)");
  } catch (const CLI::CallForHelp& help) {
    // CLI11 reports --help by throwing, and both help types derive from ParseError, so they must
    // be caught ahead of it. exit prints the help text and returns 0.
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& error) {
    // One prefix and one exit status for every command line that cannot be used.
    std::fprintf(stderr, "orvo-host: error: %s (see orvo-host --help)\n", error.what());
    // Replaces the separate exit code that CLI11 has for each kind of parse error.
    return kUsageError;
  }
  // Runs before a PluginHost exists, so the codecs can be listed without a plugin that loads.
  if (codecsCommand->parsed()) return orvohost::RunCodecs();

  // The plugin reads FX_PASS_TIMES once, when it is loaded.
  if (benchCommand->parsed() && bench.passes) orvohost::SetEnvironment("FX_PASS_TIMES", "1");

  // The host is built inside the try block so that a HostError thrown while loading is reported in
  // the same way as one from a command. It stays alive until the command has returned.
  try {
    orvohost::PluginHost host(plugin);
    // Tested ahead of the commands: "--version render" prints the versions and renders nothing.
    if (version) return orvohost::PrintVersions(host, plugin);
    if (renderCommand->parsed()) return orvohost::RunRender(host, render);
    if (paramsCommand->parsed()) return orvohost::RunParams(host, params);
    if (sheetCommand->parsed()) return orvohost::RunSheet(host, sheet);
    if (benchCommand->parsed()) return orvohost::RunBench(host, bench);
    if (previewCommand->parsed()) return orvohost::RunPreview(host, preview);
  } catch (const orvohost::HostError& error) {
    // HostError has its own handler so that its text reaches the user without the word "internal",
    // which marks every other standard exception. The status is 1 for both.
    std::fprintf(stderr, "orvo-host: error: %s\n", error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvo-host: internal error: %s\n", error.what());
    return 1;
  }
  // Not reached after a successful parse: either version is set or one command was parsed, and
  // each of those cases has returned above.
  return 1;
}
