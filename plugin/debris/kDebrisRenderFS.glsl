#version 410 core
// Debris compositing: the 96 pieces projected with a simple perspective, cut
// from their atlas tiles, lit or glowing, layered in front of and behind the
// effect's image (which this pass also scales to the host viewport).
// Premultiplied "over" throughout; the output is always valid premultiplied.
// Each pixel visits the pieces of its tile's bin (kDebrisBinFS), in index
// order; FX_TILE_BINS 0 visits all 96, with the same result.
#ifndef FX_TILE_BINS
#define FX_TILE_BINS 1
#endif
// FX_SHAPE 0..8 compiles the code of that one shape (the material's mShape);
// unset, every shape's code is in and a uniform picks one, which on a driver
// that runs both sides of a uniform branch costs what all nine would.
#ifndef FX_SHAPE
#define FX_SHAPE -1
#endif
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;
uniform sampler2D atlasTex;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;

uniform float aspect;
uniform float ptime;
uniform float mLife;
uniform float lastDt;
uniform float mStretch;
uniform float mExpand;
uniform float mTwinkle;
uniform float mAdditive;
uniform float mQuant;
uniform float mFlutA;
uniform float mFlutW;
#if FX_SHAPE < 0
uniform int mShape;
#else
const int mShape = FX_SHAPE;
#endif
#if FX_TILE_BINS
uniform usampler2D tileBins;
uniform int tilePixels;
uniform ivec2 tileOrigin;  // the output rectangle's lower-left pixel
#endif

const int kPieces = 96;
const float DCAM = 2.0;
const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);

float H(float a, float b)
{
	vec2 p = fract(vec2(a, b) * vec2(123.34, 456.21));
	p += dot(p, p + 45.32);
	return fract(p.x * p.y);
}

vec3 unpm(vec4 c, vec3 d)
{
	return c.a > 1e-3 ? c.rgb / c.a : d;
}

float satan(float y, float x)
{
	return abs(x) + abs(y) < 1e-20 ? 0.0 : atan(y, x);
}

vec4 over(vec4 a, vec4 b)
{
	return a + b * (1.0 - a.a);
}

// What one pixel gathers from the pieces.
struct Layers {
	vec4 front;
	vec4 back;
	vec3 glowF;
	vec3 glowB;
	float floorShadow;
};

vec4 tileSample(vec2 tile, vec2 q)
{
	return texture(atlasTex, (tile + q) / vec2(12.0, 8.0));
}

void addPiece(int i, vec2 P, vec2 C, vec3 env, inout Layers L)
{
	// A dead piece draws nothing and casts no shadow (the shadow is scaled by
	// step(0.001, life)): one fetch decides.
	vec4 S1 = texelFetch(s1Tex, ivec2(i, 0), 0);
	if (S1.x <= 0.0) return;
	vec4 S0 = texelFetch(s0Tex, ivec2(i, 0), 0);
	vec4 S2 = texelFetch(s2Tex, ivec2(i, 0), 0);
	vec4 S3 = texelFetch(s3Tex, ivec2(i, 0), 0);
	float fi = float(i);

	float persp = DCAM / max(DCAM + S3.x, 0.35);
	vec2 cp = C + (vec2(S0.x * aspect, S0.y) - C) * persp;
	vec2 vP = vec2(S0.z * aspect, S0.w) * persp;
	float spd = length(vP);
	float sz0 = S2.x * persp;

	float hgt = S0.y - 0.03;
	if (hgt < 0.2 && uv.y < 0.08) {
		vec2 sp = vec2(P.x - cp.x, (P.y - 0.03) * 5.0);
		L.floorShadow = max(L.floorShadow, exp(-dot(sp, sp) / max(2.0 * sz0 * sz0, 1e-6))
			* exp(-12.0 * max(hgt, 0.0)) * step(0.001, S1.x) * 0.5);
	}

	float ext = sz0 * (1.0 + 8.0 * mStretch * spd) * (1.0 + mExpand) * 1.7 + 0.2 * mFlutA + 1.5 * spd * lastDt;
	if (length(P - cp) > ext) return;

	float age = (1.0 - S1.x) * mLife;
	float ph = S2.y;
	float endB = 1.0 - smoothstep(0.0, 0.5, S1.x);
	float sz = max(sz0 * (1.0 + mExpand * (1.0 - S1.x)) * (1.0 + 0.35 * endB), 1e-6);

	vec2 fl = vec2(mFlutA / max(mFlutW, 1e-3) * sin(mFlutW * age + ph), 0.0) * persp;
	vec2 dp = P - cp - fl;

	float blurLen = spd * lastDt * 0.5 / max(sz, 1e-4);
	if (spd > 1e-4 && mShape != 3 && mShape != 6) {
		vec2 e = vP / spd;
		dp -= e * dot(dp, e) * (1.0 - 1.0 / (1.0 + blurLen));
	}
	if (mQuant > 0.5) {
		float q = max(sz, 0.004);
		dp = P - (floor(cp / q) + 0.5) * q;
	}

	float a = S1.z;
	float t = S3.z;
	if (mFlutW > 0.0) {
		a += 0.7 * sin(mFlutW * age + 1.3 * ph);
		t += 0.9 * sin(0.7 * mFlutW * age + ph);
	}
	float fore = max(abs(cos(t)), mShape == 2 ? 0.38 : 0.2);
	vec2 l = vec2(cos(a) * dp.x + sin(a) * dp.y, -sin(a) * dp.x + cos(a) * dp.y) / sz;
	vec2 lf = vec2(l.x / fore, l.y);

	vec3 n = normalize(vec3(cos(a) * sin(t), sin(a) * sin(t), cos(t)));
	float dif = abs(dot(n, Lk));
	float backside = cos(t) < 0.0 ? 0.62 : 1.0;
	vec2 tuv = clamp(lf * 0.5 + 0.5, 0.02, 0.98);
	vec2 tile = vec2(float(i % 12), float(i / 12));
	vec4 centre = tileSample(tile, vec2(0.5));

	float m = 0.0;
	float thick = 0.0;
	vec4 c = vec4(0.0);
	float emissive = 0.0;
	if (mShape == 0) {
		float th = satan(lf.y, lf.x);
		float rr = 0.72 + 0.14 * sin(3.0 * th + ph) + 0.08 * sin(5.0 * th + 1.7 * ph);
		float r = length(lf);
		m = 1.0 - smoothstep(rr - 0.06, rr, r);
		thick = smoothstep(rr - 0.12 - 0.25 * (1.0 - fore), rr - 0.04, r) * 0.35;
		c = tileSample(tile, tuv);
	} else if (mShape == 1) {
		float nn = 3.0 + floor(fract(0.37 * ph) * 3.0);
		float th = satan(lf.y, lf.x) + ph;
		float rp = cos(3.14159 / nn) / cos(mod(th, 6.28318 / nn) - 3.14159 / nn);
		float r = length(lf);
		m = 1.0 - smoothstep(0.82 * rp - 0.03, 0.82 * rp, r);
		thick = smoothstep(0.82 * rp - 0.1 - 0.35 * (1.0 - fore), 0.82 * rp - 0.02, r);
		c = tileSample(tile, tuv);
		c.rgb += 0.3 * thick * c.a;
	} else if (mShape == 2) {
		float w = 0.42 * pow(max(1.0 - lf.y * lf.y, 0.0), 0.7);
		m = (1.0 - smoothstep(w - 0.05, w, abs(lf.x))) * step(abs(lf.y), 1.0);
		thick = smoothstep(w - 0.1, w - 0.02, abs(lf.x)) * 0.25;
		c = tileSample(tile, tuv);
		c.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, lf.x);
		c.rgb += vec3(0.12, 0.14, 0.05) * exp(-90.0 * lf.x * lf.x) * c.a;
	} else if (mShape == 3) {
		vec2 e = spd > 1e-4 ? vP / spd : vec2(0.0, -1.0);
		vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
		q.x /= 1.0 + 8.0 * mStretch * spd + blurLen;
		float r = length(q);
		m = 1.0 - smoothstep(0.85, 1.0, r);
		vec3 body = unpm(centre, vec3(0.6));
		vec3 nd = vec3(0.9 * q, sqrt(max(1.0 - 0.81 * dot(q, q), 0.0)));
		float fr = pow(1.0 - nd.z, 3.0);
		vec3 col = mix(1.05 * body + 0.08, env + 0.6 * body + 0.25, fr)
			+ vec3(1.0) * pow(max(dot(reflect(-Lk, nd), vec3(0.0, 0.0, 1.0)), 0.0), 50.0) * 1.6;
		c = vec4(col, 0.85 + 0.15 * fr);
		n = nd;
		dif = 1.0;
		backside = 1.0;
	} else if (mShape == 4) {
		float rot = age * (0.6 + 0.4 * fract(ph));
		vec2 o1 = vec2(cos(ph + rot), sin(ph + rot)) * 0.45;
		vec2 o2 = vec2(cos(1.7 * ph - rot), sin(1.7 * ph - rot)) * 0.4;
		float r = length(l);
		m = (exp(-2.2 * r * r) + 0.7 * exp(-3.0 * dot(l - o1, l - o1)) + 0.6 * exp(-3.5 * dot(l - o2, l - o2))) * 0.32;
		c = vec4(unpm(tileSample(tile, clamp(0.15 * l + 0.5, 0.02, 0.98)), vec3(0.5)), 1.0);
		emissive = mAdditive;
	} else if (mShape == 5) {
		float r = length(l);
		float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(ph)) + 5.0 * ph);
		m = (exp(-14.0 * r * r) + 0.5 * (exp(-22.0 * abs(l.x)) * exp(-1.5 * l.y * l.y)
			+ exp(-22.0 * abs(l.y)) * exp(-1.5 * l.x * l.x))) * mix(1.0, tw, mTwinkle);
		c = vec4(mix(unpm(centre, vec3(1.0)), vec3(1.0), 0.35) * 1.6, 1.0);
		emissive = 1.0;
	} else if (mShape == 6) {
		vec2 e = spd > 1e-4 ? vP / spd : vec2(0.0, 1.0);
		vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
		float len = 1.0 + 14.0 * mStretch * spd + blurLen;
		float along = clamp(q.x / len, -1.0, 0.3);
		m = exp(-6.0 * q.y * q.y) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, q.x / len));
		m *= mix(1.0, 0.7 + 0.3 * sin(30.0 * ptime + 7.0 * ph), mTwinkle);
		float cool = smoothstep(0.0, 1.0, age / max(mLife, 1e-3));
		vec3 hot = mix(unpm(centre, vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8), 0.4) * 1.8;
		c = vec4(mix(hot, vec3(1.0, 0.35, 0.08), 0.6 * cool), 1.0);
		emissive = 1.0;
	} else if (mShape == 7) {
		m = 1.0 - smoothstep(0.7, 1.0, length(l));
		c = vec4(unpm(centre, vec3(0.7)) * (0.8 + 0.4 * H(fi, 3.0)), 1.0);
	} else {
		if (H(fi, floor(15.0 * ptime)) < 0.18) return;
		vec2 lq = dp / sz;
		float mx = max(abs(lq.x), abs(lq.y));
		m = mx <= 0.7 ? 1.0 : 0.0;
		thick = mx >= 0.55 ? 0.4 : 0.0;
		c = tileSample(tile, clamp(lq * 0.5 + 0.5, 0.02, 0.98));
	}

	if (emissive < 0.5 && mShape != 3) {
		vec3 alb = unpm(c, vec3(0.5));
		float nearFloor = exp(-10.0 * max(S0.y - 0.03, 0.0));
		vec3 fb = unpm(texture(fxTex, vec2(uv.x, 0.04)), env) * 0.25 * nearFloor;
		vec3 col = alb * (0.34 + 0.8 * dif) * backside + 0.45 * env * alb + fb * alb;
		col = mix(col, 0.55 * col, thick);
		if (mShape == 1 || mShape == 3 || mShape == 8)
			col += vec3(1.0) * pow(max(dot(reflect(-Lk, n), vec3(0.0, 0.0, 1.0)), 0.0), 40.0) * 0.8;
		c = vec4(min(col, vec3(1.0)) * c.a, c.a);
	}
	c.rgb *= 0.72 + 0.56 * fract(3.17 * ph);

	if (mShape == 4) m /= (1.0 + mExpand * (1.0 - S1.x)) * (1.0 + mExpand * (1.0 - S1.x));
	if (mShape == 5) m += 0.18 / (1.0 + 10.0 * dot(l, l));

	float rb = length(lf);
	float blob = 0.85 * exp(-1.6 * rb * rb);
	m = mix(m, min(m, blob) + 0.35 * blob, endB) * (1.0 - 0.85 * endB);

	float dz = S3.x;
	m *= 1.0 - 0.35 * clamp(0.35 * abs(dz), 0.0, 0.6);
	if (dz > 0.0) c.rgb *= 1.0 - clamp(0.18 * dz, 0.0, 0.45);

	m *= smoothstep(0.0, 0.3, S1.x) / (1.0 + 0.3 * blurLen);
	if (m <= 0.001) return;

	bool front = dz < -0.05;
	if (emissive > 0.0) {
		vec3 glow = c.rgb * m * emissive;
		if (front) L.glowF += glow; else L.glowB += glow;
		c *= 1.0 - emissive;
	}
	// Coverage above 1 would make "over" subtract what lies behind.
	c *= min(m, 1.0);
	if (front) L.front = c + L.front * (1.0 - c.a);
	else L.back = c + L.back * (1.0 - c.a);
}

void main()
{
	vec4 f = texture(fxTex, uv);
	vec2 d = vec2(0.05 / aspect, 0.0);
	vec4 E = (texture(fxTex, uv + d) + texture(fxTex, uv - d)
		+ texture(fxTex, uv + vec2(0.0, 0.05)) + texture(fxTex, uv - vec2(0.0, 0.05))) * 0.25;
	vec3 env = unpm(E, vec3(0.0)) * min(E.a + 0.15, 1.0);
	vec2 P = vec2(uv.x * aspect, uv.y);
	vec2 C = vec2(aspect * 0.5, 0.5);

	Layers L = Layers(vec4(0.0), vec4(0.0), vec3(0.0), vec3(0.0), 0.0);
#if FX_TILE_BINS
	uvec4 bins = texelFetch(tileBins, (ivec2(gl_FragCoord.xy) - tileOrigin) / tilePixels, 0);
	for (int word = 0; word < 3; ++word) {
		uint bits = bins[word];
		while (bits != 0u) {
			int bit = findLSB(bits);
			bits &= bits - 1u;
			addPiece(32 * word + bit, P, C, env, L);
		}
	}
#else
	for (int i = 0; i < kPieces; ++i) addPiece(i, P, C, env, L);
#endif

	vec4 gB = vec4(L.glowB, clamp(max(L.glowB.r, max(L.glowB.g, L.glowB.b)), 0.0, 1.0));
	vec4 gF = vec4(L.glowF, clamp(max(L.glowF.r, max(L.glowF.g, L.glowF.b)), 0.0, 1.0));
	vec4 behind = over(over(L.back, gB), vec4(0.0, 0.0, 0.0, L.floorShadow));
	vec4 res = over(f, behind);
	vec4 o = over(over(L.front, gF), res);
	if (any(isnan(o)) || any(isinf(o))) o = f;
	float alpha = clamp(o.a, 0.0, 1.0);
	fragColor = vec4(clamp(o.rgb, vec3(0.0), vec3(alpha)), alpha);
}
