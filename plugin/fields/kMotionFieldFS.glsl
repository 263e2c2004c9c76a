#version 410 core
// Low-resolution motion field: marks luma changes against the previous frame;
// old marks diffuse to their neighbours and fade, so moving limbs read as
// solid regions and trails never stick. Faded marks also lose half an 8-bit
// step, so that every mark reaches 0 in bounded time instead of lingering in
// the half floats' smallest values.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float sens;
uniform float decay;
uniform float warm;

const float kFadeStep = 0.5 / 255.0;

void main()
{
	vec2 o = fieldTexel * 0.25;
	vec2 taps[4] = vec2[4](vec2(-o.x, -o.y), vec2(o.x, -o.y), vec2(-o.x, o.y), vec2(o.x, o.y));
	float Lc = 0.0;
	for (int i = 0; i < 4; ++i) {
		Lc += luma(texture(inputTexture, clamp(uv + taps[i], 0.0, 1.0) * maxUV).rgb);
	}
	Lc *= 0.25;

	vec4 p = texture(prevTex, uv);
	float t = mix(0.14, 0.012, sens);
	float raw = smoothstep(t, 2.5 * t + 0.02, abs(Lc - p.b)) * warm;
	float nb = 0.25 * (texture(prevTex, uv + vec2(fieldTexel.x, 0.0)).r
		+ texture(prevTex, uv - vec2(fieldTexel.x, 0.0)).r
		+ texture(prevTex, uv + vec2(0.0, fieldTexel.y)).r
		+ texture(prevTex, uv - vec2(0.0, fieldTexel.y)).r);
	float hist = max(raw, mix(p.r, nb, 0.5) * decay - kFadeStep);
	fragColor = vec4(hist, raw, Lc, 1.0);
}
