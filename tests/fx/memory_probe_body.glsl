// The memory probe effect: its pre and state passes write known values and
// its main shows one memory, chosen by "Probe" (colour never above alpha). (It reads the physics field's
// inertia itself, so the framework adds no generic inertia.)
vec4 fxPre(vec2 uv)
{
	return vec4(uv.x, uv.y, 0.5, beatClock);
}

// r counts the draws since the last reset, g is the step the pass saw (x 15),
// b what this frame's pre-pass holds, a the iteration that wrote it.
vec4 fxState(vec2 uv)
{
	vec4 previous = stateAt(uv);
	return vec4(previous.r + 0.125, stateDt * 15.0, preAt(uv).b, float(stateIter + 1));
}

void main()
{
	vec2 uv = i_uv / maxUV;
	int probe = int(Probe + 0.5);
	vec4 c;
	if (probe <= 3) c = echoAt(probe, uv);
	else if (probe == 4) c = clamp(echoAge, 0.0, 1.0);
	else if (probe == 5) c = vec4(float(echoCount) / 4.0);
	else if (probe == 6) c = vec4(stateAt(uv).rgb * vec3(0.125, 1.0, 1.0), 1.0);
	else if (probe == 7) c = vec4(stateDt * 15.0);
	else if (probe == 9) c = vec4(stateAt(uv).a * 0.25);
	else c = preAt(uv);
	fragColor = clamp(c, 0.0, 1.0);
}
