#version 410 core
// Tile bins of the debris compositing: one texel per tile of the output, with
// bit i (of 96, three words) set when piece i may change a pixel of the tile.
// A piece reaches no further than the compositing's own bounding test
// (|P - cp| <= ext, the same formulas), except for its floor shadow, which is
// tested first; its Gaussian is taken as ending where its exponent passes
// -200 (the value there, e^-200, is below the smallest float). Every
// comparison is written so that a NaN keeps the piece.
out uvec4 bins;

uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;

uniform float aspect;
uniform float lastDt;
uniform float mStretch;
uniform float mExpand;
uniform float mFlutA;
uniform int tilePixels;
uniform ivec2 outputSize;  // pixels of the output rectangle

const int kPieces = 96;
const float DCAM = 2.0;
// Margins for rounding: the reach is recomputed here, not read.
const float kRelMargin = 1.001;
const float kAbsMargin = 1e-5;

void main()
{
	ivec2 tile = ivec2(gl_FragCoord.xy);
	vec2 size = vec2(outputSize);
	// The tile's pixel centres in uv, widened by one pixel on each side for the
	// rounding of the compositing's interpolated uv.
	vec2 lo = (vec2(tile * tilePixels) - 0.5) / size;
	vec2 hi = (vec2(min((tile + 1) * tilePixels, outputSize)) + 0.5) / size;
	vec2 Plo = vec2(lo.x * aspect, lo.y);
	vec2 Phi = vec2(hi.x * aspect, hi.y);
	vec2 C = vec2(aspect * 0.5, 0.5);
	bool floorBand = lo.y < 0.08;

	uvec3 mask = uvec3(0u);
	for (int i = 0; i < kPieces; ++i) {
		vec4 S1 = texelFetch(s1Tex, ivec2(i, 0), 0);
		if (S1.x <= 0.0) continue;
		vec4 S0 = texelFetch(s0Tex, ivec2(i, 0), 0);
		vec4 S2 = texelFetch(s2Tex, ivec2(i, 0), 0);
		vec4 S3 = texelFetch(s3Tex, ivec2(i, 0), 0);

		float persp = DCAM / max(DCAM + S3.x, 0.35);
		vec2 cp = C + (vec2(S0.x * aspect, S0.y) - C) * persp;
		vec2 vP = vec2(S0.z * aspect, S0.w) * persp;
		float spd = length(vP);
		float sz0 = S2.x * persp;
		float ext = sz0 * (1.0 + 8.0 * mStretch * spd) * (1.0 + mExpand) * 1.7 + 0.2 * mFlutA
			+ 1.5 * spd * lastDt;

		// Distance from the piece's centre to the tile's rectangle, per axis.
		vec2 d = max(max(Plo - cp, cp - Phi), vec2(0.0));
		bool reach = !(length(d) > ext * kRelMargin + kAbsMargin);
		if (floorBand && !(S0.y - 0.03 >= 0.2)) {
			float shadow = sqrt(200.0 * max(2.0 * sz0 * sz0, 1e-6));
			reach = reach || !(d.x > shadow * kRelMargin + kAbsMargin);
		}
		if (reach) mask[i >> 5] |= 1u << uint(i & 31);
	}
	bins = uvec4(mask, 0u);
}
