
// Four-stop gradient over t in 0..1.
vec3 grad4(float t, vec3 a, vec3 b, vec3 c, vec3 d)
{
	float s = clamp(t, 0.0, 1.0) * 3.0;
	if (s < 1.0) return mix(a, b, s);
	if (s < 2.0) return mix(b, c, s - 1.0);
	return mix(c, d, s - 2.0);
}

// 0xRRGGBB to colour.
vec3 hex(int h)
{
	return vec3(float((h >> 16) & 255), float((h >> 8) & 255), float(h & 255)) / 255.0;
}

// Straight colour and coverage to premultiplied.
vec4 outPM(vec3 c, float a)
{
	float k = clamp(a, 0.0, 1.0);
	return vec4(clamp(c, 0.0, 1.0) * k, k);
}

// Final guard: always valid premultiplied colour, transparent black for NaN or infinity.
vec4 safePM(vec4 c)
{
	if (any(isnan(c)) || any(isinf(c))) return vec4(0.0);
	vec4 r = clamp(c, 0.0, 1.0);
	return vec4(min(r.rgb, vec3(r.a)), r.a);
}

// Premultiplied source-over.
vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }
// ---------------------------------------------------------------- end common

// Body velocity in P units per second.
vec2 bodyVelP(vec2 p)
{
	vec2 v = bodyVel(p) * 1.6;
	return vec2(v.x * ASPECT(), v.y);
}
// Spring lag or overshoot in P units.
vec2 inertiaP(vec2 p)
{
	vec2 d = inertiaD(p);
	return vec2(d.x * ASPECT(), d.y) * Inertia;
}
