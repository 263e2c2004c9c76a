#version 410 core
// Physics field. Body velocity from Lucas-Kanade flow on the soft mask plus
// luma, spread over neighbours and held; inertial displacement from a damped
// spring per texel driven by the body's acceleration. One draw writes both
// outputs: the spring target (0) and the physics field (1). With
// FX_BOTH_STAGES 0 the program writes one of them, chosen by `stage`, and is
// drawn once per output over the same inputs.
//
// The window reads its gradient and time terms from termsTex (kPhysicsTermsFS,
// one bilinear read per window tap). With FX_WINDOW_TERMS 0 it computes them
// from six bilinear reads of the signal per window tap instead: the same
// values up to rounding, at six times the reads.
#ifndef FX_BOTH_STAGES
#define FX_BOTH_STAGES 1
#endif
#ifndef FX_WINDOW_TERMS
#define FX_WINDOW_TERMS 1
#endif
in vec2 uv;
#if FX_BOTH_STAGES
layout(location = 0) out vec4 springOut;
layout(location = 1) out vec4 physOut;
#else
out vec4 fragColor;
uniform float stage;
#endif

uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
#if FX_WINDOW_TERMS
uniform sampler2D termsTex;
#endif
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float inertia;

#if FX_WINDOW_TERMS
const float kTermsMargin = 4.0;
#else
float sig(vec2 p)
{
	vec4 f = texture(fieldTex, p);
	return 0.75 * f.g + 0.25 * f.a;
}

float prevSig(vec2 p)
{
	vec4 v = texture(physVTex, p);
	return 0.75 * v.b + 0.25 * v.a;
}
#endif

void main()
{
	vec2 e = fieldTexel;
	vec4 F = texture(fieldTex, uv);
	vec4 P = texture(physTex, uv);
	vec4 V = texture(physVTex, uv);

	float Sxx = 0.0;
	float Sxy = 0.0;
	float Syy = 0.0;
	float Sxt = 0.0;
	float Syt = 0.0;
#if FX_WINDOW_TERMS
	// The same window position in the terms target, whose texel k is field texel k - 4.
	vec2 termsTexel = 1.0 / vec2(textureSize(termsTex, 0));
	vec2 termsUV = (uv * vec2(textureSize(fieldTex, 0)) + kTermsMargin) * termsTexel;
#endif
	for (int j = -2; j <= 2; ++j) {
		for (int i = -2; i <= 2; ++i) {
#if FX_WINDOW_TERMS
			vec3 terms = texture(termsTex, termsUV + vec2(float(i), float(j)) * termsTexel * 1.5).xyz;
			vec2 g = terms.xy;
			float t = terms.z;
#else
			vec2 q = uv + vec2(float(i), float(j)) * e * 1.5;
			vec2 g = vec2((sig(q + vec2(e.x, 0.0)) - sig(q - vec2(e.x, 0.0))) / (2.0 * e.x),
				(sig(q + vec2(0.0, e.y)) - sig(q - vec2(0.0, e.y))) / (2.0 * e.y));
			float t = (sig(q) - prevSig(q)) / dt;
#endif
			float w = exp(-float(i * i + j * j) * 0.25);
			Sxx += g.x * g.x * w;
			Sxy += g.x * g.y * w;
			Syy += g.y * g.y * w;
			Sxt += g.x * t * w;
			Syt += g.y * t * w;
		}
	}

	// Tikhonov regularisation keeps the solve finite where there is no structure.
	float tr = Sxx + Syy;
	float lambda = 0.02 * tr + 1e-3;
	float det = (Sxx + lambda) * (Syy + lambda) - Sxy * Sxy;
	vec2 vn = -vec2((Syy + lambda) * Sxt - Sxy * Syt, (Sxx + lambda) * Syt - Sxy * Sxt) / max(det, 1e-6);
	vn = clamp(vn, -4.0, 4.0);
	vn *= smoothstep(0.03, 0.09, length(vn));
	float w = smoothstep(20.0, 200.0, tr) * warm;

	vec2 nbr = vec2(0.0);
	float nbrWeight = 0.0;
	for (int k = 0; k < 8; ++k) {
		float angle = 6.28318530718 * float(k) / 8.0;
		vec2 q = uv + vec2(cos(angle), sin(angle)) * e * 2.5;
		float wk = 0.3 + texture(fieldTex, q).g;
		nbr += texture(physTex, q).rg * wk;
		nbrWeight += wk;
	}
	nbr /= nbrWeight;

	float inside = smoothstep(0.3, 0.7, F.g);
	float keep = exp(-dt * mix(4.0, 1.5, inside));
	vec2 vel = mix(mix(nbr, P.rg, 0.35) * keep, vn, 0.6 * w) * warm;
	vec2 acc = clamp((vel - P.rg) / dt, -6.0, 6.0);

	// Stiffness 101 (1.6 Hz), damping ratio 0.35; semi-implicit Euler.
	const float stiffness = 101.0;
	float damping = 2.0 * 0.35 * sqrt(stiffness);
	vec2 sv = V.rg + (-stiffness * P.ba - damping * V.rg - 3.0 * inertia * acc) * dt;
	vec2 D = clamp(P.ba + sv * dt, -0.08, 0.08);

#if FX_BOTH_STAGES
	springOut = vec4(sv * warm, F.g, F.a);
	physOut = vec4(vel, D * warm);
#else
	fragColor = stage < 0.5 ? vec4(sv * warm, F.g, F.a) : vec4(vel, D * warm);
#endif
}
