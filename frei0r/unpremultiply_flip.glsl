#version 410 core
// The plugin's output (premultiplied, bottom row first) to the host's frame
// (straight alpha, top row first), rounded as 8-bit integer maths rounds;
// a transparent pixel becomes transparent black.
uniform sampler2D pluginOutput;
out vec4 fragColor;

void main()
{
	ivec2 size = textureSize(pluginOutput, 0);
	ivec2 p = ivec2(gl_FragCoord.xy);
	uvec4 s = uvec4(texelFetch(pluginOutput, ivec2(p.x, size.y - 1 - p.y), 0) * 255.0 + 0.5);
	uvec3 c = s.a == 0u ? uvec3(0u) : min(uvec3(255u), (s.rgb * 255u + s.a / 2u) / s.a);
	fragColor = vec4(vec3(c), float(s.a)) / 255.0;
}
