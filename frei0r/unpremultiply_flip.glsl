#version 410 core
// The plugin's output (premultiplied, bottom row first) to the host's frame
// (straight alpha, top row first), rounded as 8-bit integer maths rounds:
// min(255, floor((c * 255 + floor(a / 2)) / a)); in float the extra half
// keeps the quotient 0.5 / a away from an integer, far more than a division's
// error. A transparent pixel becomes transparent black.
uniform sampler2D pluginOutput;
out vec4 fragColor;

void main()
{
	ivec2 size = textureSize(pluginOutput, 0);
	ivec2 p = ivec2(gl_FragCoord.xy);
	vec4 s = floor(texelFetch(pluginOutput, ivec2(p.x, size.y - 1 - p.y), 0) * 255.0 + 0.5);
	vec3 c = s.a > 0.0 ? min(vec3(255.0), floor((s.rgb * 255.0 + floor(s.a * 0.5) + 0.5) / s.a)) : vec3(0.0);
	fragColor = vec4(c, s.a) / 255.0;
}
