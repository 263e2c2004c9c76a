#version 410 core
// Edge-preserving temporal smoothing of the mask field: small changes are
// low-passed with weight amin, changes above 0.35 per channel are taken at once.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;

void main()
{
	// Both fields have the size of the target: fetch this very texel, so that
	// with amin = 1 the output is the raw field bit for bit (bilinear weights
	// at a texel centre are not exactly 0 and 1 on every GPU).
	ivec2 texel = ivec2(gl_FragCoord.xy);
	vec4 c = texelFetch(curTex, texel, 0);
	vec4 p = texelFetch(prevTex, texel, 0);
	vec4 a = clamp(amin + smoothstep(0.06, 0.35, abs(c - p)), 0.0, 1.0);
	fragColor = warm > 0.5 ? mix(p, c, a) : c;
}
