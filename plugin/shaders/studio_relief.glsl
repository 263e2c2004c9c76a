
// Studio 3D relief: a tube lying along one level line of the wide blur, and
// the three-light studio rendering the wrapper applies after the effect body.
vec4 rimTube3(vec2 uv, float width, vec3 c0, vec3 c1, vec3 hi, float gloss, float inset, float lumpy)
{
	if (width <= 0.001) return vec4(0.0);
	float hw = 0.05 + 0.14 * width;
	float cb = 0.5 + 0.2 * inset;
	vec2 pp = uv * vec2(resolution.x / resolution.y, 1.0);
	float nz = (fbm2(pp * 7.0 + vec2(0.0, time * 0.1)) - 0.5) * lumpy * 1.2;
	float b = field(uv).b;
	float w = 1.0 - abs(b - cb) / hw + nz;
	if (w <= 0.0) return vec4(0.0);

	vec2 e = 1.5 * fieldTexel;
	float wx = abs(field(uv + vec2(e.x, 0.0)).b - cb) - abs(field(uv - vec2(e.x, 0.0)).b - cb);
	float wy = abs(field(uv + vec2(0.0, e.y)).b - cb) - abs(field(uv - vec2(0.0, e.y)).b - cb);
	float prof = sqrt(clamp(w, 0.0, 1.0));
	vec3 N = normalize(vec3(vec2(wx, wy) / hw * 5.0 / max(prof, 0.2) + 0.6 * vec2(nz, nz), 1.0));

	vec3 Ld = normalize(vec3(-0.4, 0.6, 0.7));
	float df = max(dot(N, Ld), 0.0);
	float sp = pow(max(reflect(-Ld, N).z, 0.0), 20.0 + 60.0 * gloss);
	float fr = pow(1.0 - N.z, 2.0);
	vec3 col = mix(c0, c1, df) * (0.45 + 0.7 * df) + hi * sp * (0.4 + gloss) + c1 * fr * 0.35;
	float al = smoothstep(0.0, 0.15, w);
	return vec4(col * al, al);
}

vec4 make3DPM(vec4 fx, vec2 uv, float relief, float edge, float shadow)
{
	// A dome that follows the body plus fine luma relief inside the mask.
	FieldSlopes sl = fieldSlopes(uv);
	vec4 F = sl.F;
	vec3 N = normalize(vec3(-(sl.gB * 7.5 + sl.gL * 2.2) * relief, 1.0));

	vec3 c = fx.a > 1e-4 ? fx.rgb / fx.a : vec3(0.0);
	float cm = max(c.r, max(c.g, c.b));
	vec3 hueC = cm > 1e-3 ? c / cm : vec3(1.0);

	// The key light swings with the body's motion, so reflections slide as on a turning object.
	vec2 bv = bodyVel(uv) * 1.6;
	vec3 V = vec3(0.0, 0.0, 1.0);
	vec3 Lk = normalize(vec3(-0.45 - 0.5 * bv.x, 0.62 - 0.5 * bv.y, 0.62));
	vec3 Lr = normalize(vec3(0.75, 0.25, -0.35));
	vec3 Lf = normalize(vec3(0.5, -0.3, 0.8));

	float dk = max(dot(N, Lk), 0.0);
	float df = max(dot(N, Lf), 0.0);
	float wrapR = clamp((dot(N, Lr) + 0.55) / 1.55, 0.0, 1.0);
	float fres = pow(1.0 - max(N.z, 0.0), 2.5);
	vec3 Hk = normalize(Lk + V);
	float coat = pow(max(dot(N, Hk), 0.0), 110.0);
	float broad = pow(max(dot(N, Hk), 0.0), 14.0);
	float ao = mix(0.55, 1.0, smoothstep(0.45, 0.92, F.b));

	vec3 lit = c * (vec3(1.0, 0.96, 0.9) * dk + vec3(0.75, 0.85, 1.0) * df * 0.28 + 0.4) * ao
	         + vec3(1.0, 0.97, 0.92) * (0.95 * coat + 0.18 * broad)
	         + mix(vec3(0.65, 0.8, 1.0), hueC, 0.65) * fres * wrapR * 0.9;
	lit = 1.0 - exp(-1.7 * lit);
	float grey = luma(lit);
	lit = mix(vec3(grey), lit, 1.18);

	vec4 r = vec4(mix(c, lit, clamp(1.1 * relief, 0.0, 1.0)) * fx.a, fx.a);

	// The edge tube takes the effect's colour, or the input's just inside the outline.
	vec2 g = fieldGrad(uv, 2);
	vec2 inw = length(g) > 1e-3 ? normalize(g) * 0.015 : vec2(0.0);
	vec4 s4 = srcPM(uv + inw);
	vec3 tint = fx.a > 0.25 ? c : (s4.a > 1e-3 ? s4.rgb / s4.a : vec3(0.6));
	vec4 rim = rimTube3(uv, edge, tint * 0.3, tint * 1.15 + 0.05, vec3(1.0), 0.9, 0.35, 0.55);
	vec4 res = over(rim, r);

	// Soft drop shadow and tight contact shadow, cast towards lower right.
	float sh = 0.55 * smoothstep(0.05, 0.55, field(uv - vec2(0.02, -0.032)).b)
	         + 0.35 * smoothstep(0.3, 0.6, field(uv - vec2(0.004, -0.006)).b);
	return over(res, vec4(0.0, 0.0, 0.0, clamp(sh * shadow, 0.0, 0.9) * (1.0 - res.a)));
}
