#version 410 core
// Input stabiliser: smooths a keyed alpha over time; nearly transparent pixels
// borrow the previous frame's colour so alpha fading in does not fade from black.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;

void main()
{
	vec4 c = texture(inputTexture, uv);
	vec4 p = texture(prevTex, uv);
	float k = clamp(amin + smoothstep(0.1, 0.45, abs(c.a - p.a)), 0.0, 1.0);
	float alpha = warm > 0.5 ? mix(p.a, c.a, k) : c.a;
	// The target stores 8 bits: a blend within one step of the new alpha would
	// round back to where it was and never arrive, leaving ghost pixels at 1/255.
	if (abs(alpha - c.a) < 1.0 / 255.0) alpha = c.a;
	vec3 rgb = vec3(0.0);
	if (c.a > 0.02) {
		rgb = c.rgb / c.a;
	} else if (p.a > 0.02) {
		// Below that alpha the 8-bit colour of the previous frame no longer holds
		// its straight colour: borrowed again and again it drifts towards white.
		rgb = p.rgb / p.a;
	}
	fragColor = vec4(rgb * alpha, alpha);
}
