// One side of a host's frame: a copy of a same-sized texture, its rows
// reversed when FLIP_ROWS is 1 (a host keeping its top row at GL row 0 meets a
// plugin keeping its bottom row there), with the alpha convention changed by
// ALPHA_STEP: 0 kept, 1 straight to premultiplied, 2 premultiplied to
// straight. Rounded as 8-bit integer maths rounds, as hostkit's CPU
// Premultiply and Unpremultiply do: floor((c * a + 127) / 255) one way,
// min(255, floor((c * 255 + floor(a / 2)) / a)) the other; in float the extra
// half keeps each quotient of whole numbers well away from an integer. An
// opaque pixel keeps its colour bit for bit; a transparent one comes back
// transparent black. The #version and both #define lines come first.
uniform sampler2D source;
out vec4 fragColor;

// texture() at texel centres, not texelFetch: Mesa's texelFetch decodes an
// sRGB texture even when its sRGB decode is switched to skip.

void main()
{
	ivec2 size = textureSize(source, 0);
	ivec2 p = ivec2(gl_FragCoord.xy);
#if FLIP_ROWS
	p.y = size.y - 1 - p.y;
#endif
	vec4 s = floor(texture(source, (vec2(p) + 0.5) / vec2(size)) * 255.0 + 0.5);
#if ALPHA_STEP == 1
	s.rgb = floor((s.rgb * s.a + 127.5) / 255.0);
#elif ALPHA_STEP == 2
	s.rgb = s.a > 0.0 ? min(vec3(255.0), floor((s.rgb * 255.0 + floor(s.a * 0.5) + 0.5) / s.a)) : vec3(0.0);
#endif
	fragColor = s / 255.0;
}
