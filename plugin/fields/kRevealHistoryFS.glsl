#version 410 core
// Full-resolution motion history: marks pixels where at least three of their
// nine neighbours changed, and lets older marks spread and fade. The target is
// 8-bit: a faded mark loses half a step more than the multiply, or a small
// mark would round back to the same step every frame and never reach 0.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform sampler2D histTex;
uniform vec2 texel;
uniform float thr;
uniform float decay;
uniform float warm;

const float kFadeStep = 0.5 / 255.0;

void main()
{
	float count = 0.0;
	for (int j = -1; j <= 1; ++j) {
		for (int i = -1; i <= 1; ++i) {
			vec2 q = uv + vec2(float(i), float(j)) * texel;
			vec4 c = texture(curTex, q);
			vec4 d = texture(prevTex, q);
			float change = max(abs(luma(c.rgb) - luma(d.rgb)), 0.8 * abs(c.a - d.a));
			if (change >= thr) {
				count += 1.0;
			}
		}
	}
	float raw = smoothstep(2.5, 5.0, count) * warm;
	float hb = 0.5 * texture(histTex, uv).r
		+ 0.125 * (texture(histTex, uv + vec2(2.0 * texel.x, 0.0)).r
			+ texture(histTex, uv - vec2(2.0 * texel.x, 0.0)).r
			+ texture(histTex, uv + vec2(0.0, 2.0 * texel.y)).r
			+ texture(histTex, uv - vec2(0.0, 2.0 * texel.y)).r);
	float h = max(raw, hb * decay - kFadeStep);
	fragColor = vec4(h, raw, 0.0, 1.0);
}
