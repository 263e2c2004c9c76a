#version 410 core
// The host's frame (straight alpha, top row first) to the plugin's input
// (premultiplied, bottom row first), rounded exactly as 8-bit integer maths
// rounds: floor((c * a + 127) / 255). In float (llvmpipe vectorises it where
// it divides integers one lane at a time) the extra half keeps the quotient
// of these whole numbers 0.5 / 255 away from an integer, far more than a
// division's error. An opaque pixel keeps its colour bit for bit.
uniform sampler2D hostFrame;
out vec4 fragColor;

void main()
{
	ivec2 size = textureSize(hostFrame, 0);
	ivec2 p = ivec2(gl_FragCoord.xy);
	vec4 s = floor(texelFetch(hostFrame, ivec2(p.x, size.y - 1 - p.y), 0) * 255.0 + 0.5);
	vec3 c = floor((s.rgb * s.a + 127.5) / 255.0);
	fragColor = vec4(c, s.a) / 255.0;
}
