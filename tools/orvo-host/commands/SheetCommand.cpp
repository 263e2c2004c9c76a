// orvo-host sheet: a labelled grid of one moment of the clip, one cell per
// swept parameter value. Every cell is a fresh instance that renders every
// frame from --start up to --at seconds after it, at the same host times and
// fitted alike, so that it ends exactly as a render from --start would.
// The cells' instances share the context and take each decoded frame in turn.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "text/BitmapFont.h"
#include "commands/Commands.h"
#include "animation/DebrisNote.h"
#include "media/DecodeAhead.h"
#include "HostError.h"
#include "commands/InputSelection.h"
#include "output/Interrupt.h"
#include "media/MediaWriter.h"
#include "output/OutputFile.h"
#include "output/Progress.h"
#include "animation/Sweep.h"

namespace orvohost {
namespace {

constexpr int kPad = 6;
constexpr std::size_t kDecodeDepth = 2;  // frames decoded ahead of the cells
const Colour kInk{235, 235, 235, 255};
const Colour kPaper{24, 24, 28, 255};

std::string CellLabel(const std::vector<Sweep>& sweeps, const std::vector<std::size_t>& index) {
  std::string label;
  for (std::size_t s = 0; s < sweeps.size(); ++s)
    label += (s ? "  " : "") + sweeps[s].name + "=" + sweeps[s].values[index[s]];
  return label;
}

int LabelScale(const std::string& longest, int cellWidth) {
  return TextWidth(longest, 2) + 2 * kPad <= cellWidth ? 2 : 1;
}

// The debris note for the cells, once: as it stands when every cell has it,
// else naming the first cell that does.
std::string SheetDebrisNote(const std::vector<std::unique_ptr<FrameRunner>>& runners,
                            const std::vector<std::string>& labels, bool opaqueInput) {
  std::string first, firstLabel;
  std::size_t count = 0;
  for (std::size_t c = 0; c < runners.size(); ++c) {
    const std::string note = DebrisNote(runners[c]->Instance(), opaqueInput);
    if (note.empty()) continue;
    if (count++ == 0) first = note, firstLabel = labels[c];
  }
  if (count == 0 || count == runners.size()) return first;
  return "cell " + firstLabel + ": " + first;
}

}  // namespace

int RunSheet(PluginHost& host, const SheetOptions& options) {
  if (options.output.empty()) throw HostError("no output: give -o SHEET.png");
  if (Extension(options.output) != ".png") throw HostError("a sheet is written as .png");
  CheckOutputs({options.output}, InputFiles(options.in.input), options.overwrite);
  CheckWritable(options.output);  // before any cell is rendered
  if (options.sweeps.empty() || options.sweeps.size() > 2)
    throw HostError("give one or two --sweep NAME=A:B:N (or NAME=V1,V2 or an option NAME)");
  if (options.at < 0.0) throw HostError("--at must not be negative");
  const auto fixed = ParseAssignments(host, options.params);
  std::vector<Sweep> sweeps;
  for (const auto& text : options.sweeps) sweeps.push_back(ParseSweep(host.Catalogue(), text));
  Colour background = kPaper;
  if (!options.background.empty()) {
    const auto parsed = ParseColour(options.background);
    if (!parsed) throw HostError("bad --background \"" + options.background + "\"");
    background = *parsed;
  }

  SelectedInput input = SelectInput(options.in, options.at + 1.0);
  const long frameCount = std::lround(std::floor(options.at * input.fps + 1e-9)) + 1;

  // Cells: one sweep across (wrapped after --wrap cells), a second one down.
  struct Cell {
    std::vector<std::size_t> index;
    std::size_t column, row;
  };
  std::vector<Cell> cells;
  if (options.wrap < 0) throw HostError("--wrap must not be negative");
  if (options.wrap > 0 && sweeps.size() > 1) throw HostError("--wrap takes one sweep");
  const std::size_t count = sweeps[0].values.size();
  const std::size_t columns =
      options.wrap > 0 ? std::min(count, static_cast<std::size_t>(options.wrap)) : count;
  const std::size_t rows =
      sweeps.size() > 1 ? sweeps[1].values.size() : (count + columns - 1) / columns;
  for (std::size_t r = 0; r < (sweeps.size() > 1 ? rows : 1); ++r)
    for (std::size_t c = 0; c < count; ++c) {
      if (sweeps.size() > 1)
        cells.push_back({{c, r}, c, r});
      else
        cells.push_back({{c}, c % columns, c / columns});
    }
  std::string longest;
  for (const Cell& cell : cells) {
    const std::string label = CellLabel(sweeps, cell.index);
    if (label.size() > longest.size()) longest = label;
  }
  const int scale = LabelScale(longest, input.width);
  const int labelHeight = kGlyphHeight * scale + 2 * kPad;
  const int titleHeight = kGlyphHeight * 2 + 2 * kPad;
  const int cellWidth = input.width + kPad, cellHeight = input.height + labelHeight;

  // One instance per cell, all on the one context, fed the same decoded
  // frame in turn: the input is decoded once, a frame at a time.
  std::vector<std::unique_ptr<FrameRunner>> runners;
  for (const Cell& cell : cells) {
    std::vector<ParamAssignment> assignments = fixed;
    for (std::size_t s = 0; s < sweeps.size(); ++s)
      assignments.push_back({sweeps[s].name, sweeps[s].values[cell.index[s]]});
    runners.push_back(std::make_unique<FrameRunner>(host, input.width, input.height, assignments));
    runners.back()->SetFit(options.in.fit);
  }
  std::vector<std::string> labels;
  for (const Cell& cell : cells) labels.push_back(CellLabel(sweeps, cell.index));
  PrintNote(SheetDebrisNote(runners, labels, input.source->IsOpaque()));
  // Every cell fits the input alike (--fit), so the first cell's runner
  // brings each frame to the viewport for all of them.
  const FrameRunner& fitter = *runners.front();
  DecodeAhead decoded(
      *input.source, [&fitter](Image&& frame) { return fitter.ToViewport(std::move(frame)); },
      frameCount, kDecodeDepth);
  // Counted in cell frames, a frame of one cell: the interrupt line too.
  const long cellFrames = static_cast<long>(cells.size()) * frameCount;
  Progress progress("sheet " + options.output, cellFrames, options.quiet, false, "cell frames");
  CatchInterrupts();
  long frames = 0, done = 0;
  Image frame;
  while (!PendingInterrupt() && decoded.Next(&frame)) {
    for (auto& runner : runners) {
      runner->RenderViewport(frame, options.in.start + frames / input.fps);
      progress.Update(++done);
    }
    ++frames;
  }
  if (const int signal = PendingInterrupt()) {
    progress.Clear();
    std::fprintf(stderr, "orvo-host: interrupted after %ld of %ld cell frames; nothing written\n",
                 done, cellFrames);
    return 128 + signal;
  }
  if (frames == 0) throw HostError("the input gave no frame to render");

  const auto info = host.Plugin().Info();
  char title[160];
  std::snprintf(title, sizeof title, "%s  t=%.2fs  %dx%d", info ? info->name.c_str() : "plugin",
                options.in.start + (frames - 1) / input.fps, input.width, input.height);
  const int gridWidth = static_cast<int>(columns) * cellWidth + kPad;
  Image sheet(std::max(gridWidth, TextWidth(title, 2) + 2 * kPad),
              static_cast<int>(rows) * cellHeight + titleHeight, false);
  for (std::size_t i = 0; i < sheet.PixelCount(); ++i)
    std::copy(kPaper.begin(), kPaper.end(), &sheet.rgba[i * 4]);
  DrawText(sheet, title, kPad, kPad, 2, kInk);
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const Cell& cell = cells[c];
    const int x = kPad + static_cast<int>(cell.column) * cellWidth;
    const int y = titleHeight + static_cast<int>(cell.row) * cellHeight;
    Blit(ToStraight(OverBackground(runners[c]->ReadOutput(), background)), sheet, x, y);
    DrawText(sheet, CellLabel(sweeps, cell.index), x, y + input.height + kPad, scale, kInk);
  }
  WritePng(options.output, sheet);
  progress.Finish(done);
  return 0;
}

}  // namespace orvohost
