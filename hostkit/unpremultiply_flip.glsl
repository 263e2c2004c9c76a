#version 410 core
// A plugin's output (premultiplied, bottom row first) to a host's frame
// (straight alpha, top row first), rounded as 8-bit integer maths rounds:
// min(255, floor((c * 255 + floor(a / 2)) / a)); in float the extra half
// keeps the quotient 0.5 / a away from an integer, far more than a division's
// error. A transparent pixel becomes transparent black.
uniform sampler2D source;
out vec4 fragColor;

// texture() at texel centres, not texelFetch: Mesa's texelFetch decodes an
// sRGB texture even when its sRGB decode is switched to skip.

void main()
{
	ivec2 size = textureSize(source, 0);
	ivec2 p = ivec2(gl_FragCoord.xy);
	vec2 at = (vec2(p.x, size.y - 1 - p.y) + 0.5) / vec2(size);
	vec4 s = floor(texture(source, at) * 255.0 + 0.5);
	vec3 c = s.a > 0.0 ? min(vec3(255.0), floor((s.rgb * 255.0 + floor(s.a * 0.5) + 0.5) / s.a)) : vec3(0.0);
	fragColor = vec4(c, s.a) / 255.0;
}
