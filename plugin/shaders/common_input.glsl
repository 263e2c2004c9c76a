
// The input is premultiplied; its straight colour is black where alpha is at most 1e-4.
vec4 srcPM(vec2 p) { return texture(inputTexture, clamp(p, 0.0, 1.0) * maxUV); }
vec3 srcRGB(vec2 p)
{
	vec4 c = srcPM(p);
	return c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
}

// Full-resolution person mask following Scope, Mask_Source and Luma_Key.
float maskAt(vec2 p)
{
	if (Scope < 0.5) return 1.0;
	vec4 c = srcPM(p);
	int m = int(Mask_Source + 0.5);
	if (m == 1) {
		vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
		return smoothstep(Luma_Key - 0.04, Luma_Key + 0.04, luma(s)) * step(1e-4, c.a);
	}
	return c.a;
}

vec4 field(vec2 p) { return texture(maskField, clamp(p, 0.0, 1.0)); }
