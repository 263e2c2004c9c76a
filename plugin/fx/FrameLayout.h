// The frame's layout, decided apart from GL: field size, render scale, render
// size, output path; checked alone in the tests.
#pragma once

namespace orvo::fx {

// The analysis fields' width. The fuzzing build narrows it (ORVO_FIELD_WIDTH),
// so that a frame costs milliseconds there; everything else uses 480.
#ifndef ORVO_FIELD_WIDTH
#define ORVO_FIELD_WIDTH 480
#endif
inline constexpr int kFieldWidth = ORVO_FIELD_WIDTH;
// 3840 x 2160: "Auto" renders larger outputs at this pixel count.
inline constexpr double kAutoScalePixels = 8294400.0;
// Above this many render pixels the inertia low-pass is computed once per frame.
inline constexpr double kLargeFramePixels = 4000000.0;

// The tallest analysis fields: 480 x 1024 (an aspect of 1:2.13; a 9:16
// portrait frame has 853 rows). Taller viewports get fields of this height,
// sampled over the whole frame alike, at a cost that stays bounded.
inline constexpr int kMaxFieldHeight = 1024;

// max(16, round(kFieldWidth * H / W)) up to kMaxFieldHeight, halves away from zero;
// W and H at least 1.
int FieldHeightFor(unsigned viewportWidth, unsigned viewportHeight);

// The render scale for a "Render_Scale" value (rounded to the nearest option
// first); hasParameter false means "Auto".
float RenderScaleFor(bool hasParameter, float optionValue, int outputWidth, int outputHeight);

// max(16, round(size * scale)) with a float product, halves away from zero.
int RenderSizeFor(int outputSize, float renderScale);

bool IsReducedScale(float renderScale);

enum class OutputPath { Debris, Reduced, Direct };

// The path the main pass draws on, given what could be secured this frame.
OutputPath ChooseOutputPath(float material, float debris, bool debrisResourcesReady,
                            float renderScale, bool reducedTargetReady);

// Whether "Material" and "Debris" ask for the debris path at all.
bool WantsDebris(float material, float debris);

}  // namespace orvo::fx
