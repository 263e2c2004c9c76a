#version 410 core
// A host's frame (straight alpha, top row first) to a plugin's input
// (premultiplied, bottom row first), rounded exactly as 8-bit integer maths
// rounds: floor((c * a + 127) / 255), the nearest value to c * a / 255. In
// float (llvmpipe vectorises it where it divides integers one lane at a time)
// the extra half keeps the quotient of these whole numbers 0.5 / 255 away from
// an integer, far more than a division's error. An opaque pixel keeps its
// colour bit for bit.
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
	vec3 c = floor((s.rgb * s.a + 127.5) / 255.0);
	fragColor = vec4(c, s.a) / 255.0;
}
