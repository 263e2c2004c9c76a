#version 410 core
// The host's frame (straight alpha, top row first) to the plugin's input
// (premultiplied, bottom row first), rounded exactly as 8-bit integer maths
// rounds: an opaque pixel keeps its colour bit for bit.
uniform sampler2D hostFrame;
out vec4 fragColor;

void main()
{
	ivec2 size = textureSize(hostFrame, 0);
	ivec2 p = ivec2(gl_FragCoord.xy);
	uvec4 s = uvec4(texelFetch(hostFrame, ivec2(p.x, size.y - 1 - p.y), 0) * 255.0 + 0.5);
	uvec3 c = (s.rgb * s.a + 127u) / 255u;
	fragColor = vec4(vec3(c), float(s.a)) / 255.0;
}
