
// ---------------------------------------------------------------- KALO helpers
// Per-pixel locals every effect of the family starts from: uv, P, one pixel
// (tx), the premultiplied input s4, its alpha a, straight colour s and luma L.
#define SETUP vec2 uv = i_uv / maxUV; vec2 P = toP(uv); vec2 tx = 1.0 / resolution; vec4 s4 = srcPM(uv); float a = s4.a; vec3 s = a > 1e-4 ? s4.rgb / a : vec3(0.0); float L = luma(s);

vec3 S(vec2 p) { return srcRGB(p); }
float LU(vec2 p) { return luma(srcRGB(p)); }
// A counter that steps r times per second.
float tick(float r) { return floor(time * r); }
// Film grain that changes every frame.
float grain(float amt) { return (hash21(gl_FragCoord.xy + fract(time * 13.7) * 97.0) - 0.5) * amt; }

// Branch-free RGB to HSV.
vec3 rgb2hsv(vec3 c)
{
	vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
	vec4 p = mix(vec4(c.b, c.g, K.w, K.z), vec4(c.g, c.b, K.x, K.y), step(c.b, c.g));
	vec4 q = mix(vec4(p.x, p.y, p.w, c.r), vec4(c.r, p.y, p.z, p.x), step(p.x, c.r));
	float d = q.x - min(q.w, q.y);
	return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}
vec3 hsv2rgb(vec3 c)
{
	vec3 p = abs(fract(c.x + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
	return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}
vec3 hueRGB(float h, float sat) { return hsv2rgb(vec3(fract(h), sat, 1.0)); }
float contrastF(float v, float c) { return clamp((v - 0.5) * (1.0 + 2.0 * c) + 0.5, 0.0, 1.0); }

// Sobel edge strength of luma, taps r pixels apart.
float edgeMag(vec2 uv, float r)
{
	vec2 o = r / resolution;
	float tl = LU(uv + vec2(-o.x, o.y));
	float tc = LU(uv + vec2(0.0, o.y));
	float tr = LU(uv + vec2(o.x, o.y));
	float ml = LU(uv + vec2(-o.x, 0.0));
	float mr = LU(uv + vec2(o.x, 0.0));
	float bl = LU(uv + vec2(-o.x, -o.y));
	float bc = LU(uv + vec2(0.0, -o.y));
	float br = LU(uv + vec2(o.x, -o.y));
	float gx = (tr + 2.0 * mr + br) - (tl + 2.0 * ml + bl);
	float gy = (tl + 2.0 * tc + tr) - (bl + 2.0 * bc + br);
	return length(vec2(gx, gy));
}

// Small circular blur, r in pixels: the centre and two rings of 8 taps (total weight 22).
vec3 blurR(vec2 uv, float r)
{
	vec3 sum = 2.0 * S(uv);
	float weight = 2.0;
	for (int i = 0; i < 8; i++) {
		float angle = float(i) * 0.785398 + 0.39;
		vec2 d = vec2(cos(angle), sin(angle)) / resolution;
		sum += S(uv + d * r) + 1.5 * S(uv + d * r * 0.5);
		weight += 2.5;
	}
	return sum / weight;
}

// Cellular distances: x to the nearest feature point, y to the second nearest.
vec2 vor(vec2 q)
{
	vec2 c0 = floor(q);
	float nearest = 9.0;
	float second = 9.0;
	for (int oy = -1; oy <= 1; oy++) {
		for (int ox = -1; ox <= 1; ox++) {
			vec2 id = c0 + vec2(float(ox), float(oy));
			float d = length(q - id - hash22(id));
			if (d < nearest) {
				second = nearest;
				nearest = d;
			} else if (d < second) {
				second = d;
			}
		}
	}
	return vec2(nearest, second);
}

// The family's common ending: volume light, Mix against the input o (the
// pixel's premultiplied input, read once by SETUP), final guard.
vec4 finish(vec3 col, float alpha, vec2 uv, vec4 o)
{
	vec3 orig = o.a > 1e-4 ? o.rgb / o.a : vec3(0.0);
#if !defined(FX_VARIANT) || FX_RUN_VOLUME
	vec3 c = mix(orig, clamp(vol3D(clamp(col, 0.0, 1.0), uv, Volume_3D), 0.0, 1.0), Mix);
#else
	// Volume light off this frame: vol3D would return its colour unchanged.
	vec3 c = mix(orig, clamp(clamp(col, 0.0, 1.0), 0.0, 1.0), Mix);
#endif
	float aa = mix(o.a, clamp(alpha, 0.0, 1.0), Mix);
	return safePM(vec4(c * aa, aa));
}
// ---------------------------------------------------------------- end KALO helpers

// The streak's light source per texel: the premultiplied colour weighted by the
// threshold ramp of its straight luma. Drawn once per frame into the pre-pass
// target, so that each of the 32 taps along a streak is one filtered read.
// The weight counts in proportion to coverage: the straight colour of a texel
// that is almost transparent is 8-bit noise divided by almost nothing and must
// not streak as if it were solid (the premultiplied colour carries the alpha;
// a texel without coverage gets luma 0, which the ramp, starting at
// Threshold >= 0, weights by 0).
vec4 fxPre(vec2 uv)
{
	vec4 t = srcPM(uv);
	float inv = t.a > 1e-4 ? 1.0 / t.a : 0.0;
	return vec4(t.rgb * smoothstep(Threshold, Threshold + 0.35, luma(t.rgb) * inv), 1.0);
}

// Streaks: the bright parts of the input smeared along Direction, tinted and
// brightened over a darkened copy of the image.
void main()
{
	SETUP
	// A unit step in P space expressed in uv.
	vec2 dir = vec2(cos(radians(Direction)), sin(radians(Direction))) * vec2(1.0 / ASPECT(), 1.0);
	// Taps look backwards, so a bright pixel throws its streak forwards; the
	// running maximum keeps overlapping streaks from adding up. The fall-off
	// along the streak is a running product instead of an exp per tap. The
	// taps read preTex unclamped: its edge clamp gives what preAt's would.
	vec2 reach = dir * (Length * 0.5);
	const float fallStep = exp(-3.0 / 31.0);
	float fall = 1.0;
	vec3 acc = vec3(0.0);
	for (int i = 0; i < 32; i++) {
		acc = max(acc, texture(preTex, uv - reach * (float(i) / 31.0)).rgb * fall);
		fall *= fallStep;
	}
	vec3 col = s * Keep * (1.0 - 0.7 * Darken) + acc * vec3(0.85, 0.95, 1.1) * 1.2;
	float alpha = max(a, clamp(2.0 * luma(acc), 0.0, 1.0));
	fragColor = finish(col, alpha, uv, s4);
}
