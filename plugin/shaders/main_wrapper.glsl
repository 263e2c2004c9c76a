
// ---------------------------------------------------------------- OrvoFX main
// Runs the effect body with the framework features around it: inertia rides
// the lookup coordinate, Studio 3D relights the result, motion reveal blends
// back to the undisplaced input where the picture is still. A per-frame
// variant (FX_VARIANT) leaves out the blocks whose uniform test fails this frame.
void main()
{
	vec2 uv0 = i_uv / maxUV;
	fxUV = i_uv;
	fxUV0 = i_uv;
#if FX_GENERIC_INERTIA && (!defined(FX_VARIANT) || FX_RUN_INERTIA)
	if (Inertia > 0.0) {
		vec2 Dm;
#if !defined(FX_VARIANT)
		if (fxInertiaPre > 0.5) {
#else
		// A per-frame variant knows which of the two low-passes this frame uses.
		if (FX_INERTIA_FIELD == 1) {
#endif
			Dm = texture(inertiaField, clamp(uv0, 0.0, 1.0)).rg;
		} else {
			// Golden-angle spiral of radius 0.04 of the frame height, circular on screen.
			vec2 sum = vec2(0.0);
			for (int k = 0; k < 9; k++) {
				float angle = 2.39996 * float(k);
				float radius = k == 0 ? 0.0 : 0.04 * sqrt(float(k) / 8.0);
				vec2 offset = vec2(cos(angle) * radius * resolution.y / resolution.x, sin(angle) * radius);
				sum += inertiaD(uv0 + offset) * (k == 0 ? 2.0 : 1.0);
			}
			Dm = sum / 10.0;
		}
		float dl = length(Dm);
		if (dl > 0.02) Dm = Dm * (0.02 / dl);
		// Below 0.0015 the displacement vanishes, so the picture does not jitter at rest.
		Dm = Dm * smoothstep(0.0015, 0.005, dl);
		fxUV = i_uv - Dm * Inertia * maxUV;
	}
#endif
	fxMainOrvo();
#if FX_MAKE_3D && (!defined(FX_VARIANT) || FX_RUN_3D)
	if (Studio_3D > 0.001) {
		fragColor = make3DPM(fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7);
	}
#endif
#if FX_MOTION_REVEAL && (!defined(FX_VARIANT) || FX_RUN_REVEAL)
	if (Motion_Mode > 0.5 && Motion > 0.001) {
		// The trail covers the whole input texture, so it is read at i_uv.
		float mv = smoothstep(0.02, 0.5, texture(revealField, i_uv).r);
		fragColor = mix(srcPM(uv0), fragColor, mix(1.0, mv, Motion));
	}
#endif
	// The relief's saturation step can leave colour above alpha or below 0.
	fragColor = safePM(fragColor);
}
