#version 410 core
// The physics window's terms per texel: the signal's central differences
// (gradient) and its change since the previous frame (time term), over the
// physics field and a margin of four texels around it. Texel k of this target
// is field texel k - 4; the signal is read clamped to the field's edge there,
// as the window's bilinear reads clamp it. Each term is linear in the signal
// and a neighbour one texel away shares a bilinear sample's weights, so one
// bilinear read of this target at a window position equals the terms the
// window would compute there from six reads of the signal.
out vec4 fragColor;

uniform sampler2D fieldTex;
uniform sampler2D physVTex;
uniform vec2 fieldTexel;
uniform float dt;

const int kMargin = 4;

float sigAt(ivec2 k, ivec2 last)
{
	vec4 f = texelFetch(fieldTex, clamp(k, ivec2(0), last), 0);
	return 0.75 * f.g + 0.25 * f.a;
}

float prevSigAt(ivec2 k, ivec2 last)
{
	vec4 v = texelFetch(physVTex, clamp(k, ivec2(0), last), 0);
	return 0.75 * v.b + 0.25 * v.a;
}

void main()
{
	ivec2 last = textureSize(fieldTex, 0) - 1;
	ivec2 k = ivec2(gl_FragCoord.xy) - kMargin;
	ivec2 dx = ivec2(1, 0);
	ivec2 dy = ivec2(0, 1);
	float gx = (sigAt(k + dx, last) - sigAt(k - dx, last)) / (2.0 * fieldTexel.x);
	float gy = (sigAt(k + dy, last) - sigAt(k - dy, last)) / (2.0 * fieldTexel.y);
	float t = (sigAt(k, last) - prevSigAt(k, last)) / dt;
	fragColor = vec4(gx, gy, t, 0.0);
}
