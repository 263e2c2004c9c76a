
// The physics window computing its terms from the signal: six bilinear reads
// per window tap, the form the terms target must equal up to rounding.
float sig(vec2 p)
{
	vec4 f = texture(fieldTex, p);
	return 0.75 * f.g + 0.25 * f.a;
}

float prevSig(vec2 p)
{
	vec4 v = texture(physVTex, p);
	return 0.75 * v.b + 0.25 * v.a;
}

vec3 windowTerms(int i, int j)
{
	vec2 e = fieldTexel;
	vec2 q = uv + vec2(float(i), float(j)) * e * 1.5;
	vec2 g = vec2((sig(q + vec2(e.x, 0.0)) - sig(q - vec2(e.x, 0.0))) / (2.0 * e.x),
		(sig(q + vec2(0.0, e.y)) - sig(q - vec2(0.0, e.y))) / (2.0 * e.y));
	return vec3(g, (sig(q) - prevSig(q)) / dt);
}
