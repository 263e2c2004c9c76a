#version 410 core
// The main pass's texture fetches at default parameters and nothing else:
// the nine physics-field taps of the inertia low-pass, then the streak's 34
// input reads (the pixel, 32 taps back along "Direction" 0 over half of
// "Length" 0.5, the pixel again for the Mix), added up so that none is
// optimised away.
out vec4 fragColor;
in vec2 i_uv;
uniform sampler2D inputTexture;
uniform sampler2D physField;
uniform vec2 maxUV;
uniform vec2 resolution;

vec4 src(vec2 p) { return texture(inputTexture, clamp(p, 0.0, 1.0) * maxUV); }

void main()
{
	vec2 uv = i_uv / maxUV;
	vec4 sum = vec4(0.0);
	for (int k = 0; k < 9; k++) {
		float angle = 2.39996 * float(k);
		float radius = k == 0 ? 0.0 : 0.04 * sqrt(float(k) / 8.0);
		vec2 offset = vec2(cos(angle) * radius * resolution.y / resolution.x, sin(angle) * radius);
		sum += texture(physField, clamp(uv + offset, 0.0, 1.0));
	}
	sum += src(uv);
	vec2 dir = vec2(resolution.y / resolution.x, 0.0);
	for (int i = 0; i < 32; i++) sum += src(uv - dir * (float(i) / 31.0) * 0.25);
	sum += src(uv);
	fragColor = sum * (1.0 / 43.0);
}
