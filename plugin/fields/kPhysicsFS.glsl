#version 410 core
// Physics field. Body velocity from Lucas-Kanade flow on the soft mask plus
// luma, spread over neighbours and held; inertial displacement from a damped
// spring per texel driven by the body's acceleration. The program is this
// text, the window's terms (kPhysicsWindowFS) and the outputs
// (kPhysicsOutputsFS: both in one draw).
in vec2 uv;

uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float inertia;

// The signal's gradient (xy) and time term (z) at window tap (i, j) around uv,
// taps 1.5 field texels apart.
vec3 windowTerms(int i, int j);

// Both outputs of one texel: the spring state and the physics field.
void physicsStep(out vec4 springState, out vec4 physics)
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
	for (int j = -2; j <= 2; ++j) {
		for (int i = -2; i <= 2; ++i) {
			vec3 terms = windowTerms(i, j);
			vec2 g = terms.xy;
			float t = terms.z;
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

	springState = vec4(sv * warm, F.g, F.a);
	physics = vec4(vel, D * warm);
}
