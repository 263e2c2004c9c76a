
// Slopes of the mask field over two field texels around uv, in field units:
// the body's height (mostly the wide blur, some of the narrow one), luma
// inside the mask, and the crisp mask. The volume light and the relief both
// light the body from these.
struct FieldSlopes {
	vec4 F;   // the field at uv
	vec2 gB;  // height
	vec2 gL;  // luma, where the mask is above 0.2
	vec2 gM;  // crisp mask
};

FieldSlopes fieldSlopes(vec2 uv)
{
	vec2 e = 2.0 * fieldTexel;
	FieldSlopes s;
	s.F = field(uv);
	vec4 Fx1 = field(uv + vec2(e.x, 0.0));
	vec4 Fx0 = field(uv - vec2(e.x, 0.0));
	vec4 Fy1 = field(uv + vec2(0.0, e.y));
	vec4 Fy0 = field(uv - vec2(0.0, e.y));
	s.gB = vec2((0.65 * Fx1.b + 0.35 * Fx1.g) - (0.65 * Fx0.b + 0.35 * Fx0.g),
	            (0.65 * Fy1.b + 0.35 * Fy1.g) - (0.65 * Fy0.b + 0.35 * Fy0.g));
	s.gL = vec2(Fx1.a - Fx0.a, Fy1.a - Fy0.a) * step(0.2, s.F.r);
	s.gM = vec2(Fx1.r - Fx0.r, Fy1.r - Fy0.r);
	return s;
}

// Studio 3D volume light: the mask field read as an inflated height field
// (wide and soft blur), fine relief from luma inside the mask, and a rim from
// the crisp mask. Normalised so that a flat field keeps the colour exactly.
vec3 vol3D(vec3 col, vec2 uv, float amt)
{
	if (amt <= 0.001) return col;
	FieldSlopes sl = fieldSlopes(uv);
	vec4 F = sl.F;

	vec3 N = normalize(vec3(-(sl.gB * 7.0 + sl.gM * 1.2 + sl.gL * 1.8), 1.0));
	vec3 Ld = normalize(vec3(-0.45, 0.55, 0.7));
	vec3 H = normalize(Ld + vec3(0.0, 0.0, 1.0));
	float flatD = 0.3 + Ld.z;
	float flatS = pow(H.z, 40.0);

	float dif = (0.3 + clamp(dot(N, Ld), 0.0, 1.0)) / flatD;
	float rim = pow(1.0 - clamp(N.z, 0.0, 1.0), 1.6);
	float spc = max(pow(clamp(dot(N, H), 0.0, 1.0), 40.0) - flatS, 0.0);
	float occlusion = 0.55 + 0.45 * smoothstep(0.0, 0.6, F.b);
	float ao = mix(1.0, occlusion, step(0.02, 1.0 - F.b));

	vec3 lit = col * dif * ao + (col * 0.6 + 0.4) * rim * 0.7 + spc * 0.55;
	return mix(col, lit, amt * smoothstep(0.02, 0.25, F.r + 0.5 * F.g));
}

vec4 vol3DPM(vec4 c, vec2 uv, float amt)
{
	vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
	return vec4(vol3D(s, uv, amt) * c.a, c.a);
}

// Gradient of one field channel in uv units; for the mask channels it points inwards.
vec2 fieldGrad(vec2 p, int ch)
{
	vec2 e = 1.5 * fieldTexel;
	// Indexed through locals: some compilers reject indexing a call's result.
	vec4 xp = field(p + vec2(e.x, 0.0));
	vec4 xm = field(p - vec2(e.x, 0.0));
	vec4 yp = field(p + vec2(0.0, e.y));
	vec4 ym = field(p - vec2(0.0, e.y));
	return vec2(xp[ch] - xm[ch], yp[ch] - ym[ch]) / (2.0 * e);
}
