#version 410 core
// Debris simulation: one texel per piece (x = piece index 0..95). Each of the
// four draws computes the whole update of the piece from the current rows and
// writes the row named by `stage`.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D physTex;
uniform sampler2D fieldTex;
uniform sampler2D motionTex;
uniform sampler2D s3Tex;

uniform float useMotion;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float stage;
uniform float aspect;

uniform float mG;
uniform float mTau;
uniform float mInherit;
uniform float mPop;
uniform float mSpin;
uniform float mLife;
uniform float mSizeMin;
uniform float mSizeMax;
uniform float mSpawn;
uniform float mDrip;
uniform float mTurb;
uniform float mSizeBy;
uniform float mRest;
uniform float mFric;
uniform float mCollide;
uniform float mFloor;

float H(float a, float b)
{
	vec2 p = fract(vec2(a, b) * vec2(123.34, 456.21));
	p += dot(p, p + 45.32);
	return fract(p.x * p.y);
}

// False for NaN, infinities and values no piece can reach.
bool sane(vec4 v)
{
	return !any(isnan(v)) && !any(isinf(v)) && all(lessThan(abs(v), vec4(1e20)));
}

// Gradient of the wide blur (b) at p, step 0.004 in uv.
vec2 wideGradient(vec2 p)
{
	return vec2(texture(fieldTex, p + vec2(0.004, 0.0)).b - texture(fieldTex, p - vec2(0.004, 0.0)).b,
		texture(fieldTex, p + vec2(0.0, 0.004)).b - texture(fieldTex, p - vec2(0.0, 0.004)).b);
}

void main()
{
	int idx = int(gl_FragCoord.x);
	float i = float(idx);
	vec4 S0 = texelFetch(s0Tex, ivec2(idx, 0), 0);
	vec4 S1 = texelFetch(s1Tex, ivec2(idx, 0), 0);
	vec4 S2 = texelFetch(s2Tex, ivec2(idx, 0), 0);
	vec4 S3 = texelFetch(s3Tex, ivec2(idx, 0), 0);
	// A piece whose state is not finite is dead and starts from nothing.
	if (!(sane(S0) && sane(S1) && sane(S2) && sane(S3))) {
		S0 = vec4(0.0);
		S1 = vec4(0.0);
		S2 = vec4(0.0);
		S3 = vec4(0.0);
	}

	vec2 pos = S0.xy;
	vec2 vel = S0.zw;
	float life = S1.x;
	float grav = S1.y;
	float angle = S1.z;
	float spin = S1.w;
	float size = S2.x;
	float pseed = S2.y;
	float spawned = 0.0;
	float lifeS = S2.w > 0.1 ? S2.w : 1.0;
	float z = S3.x;
	float vz = S3.y;
	float tilt = S3.z;
	float tiltSpeed = S3.w;

	if (life > 0.0) {
		// Drag and gravity solved exactly over the step.
		float sizeMid = (mSizeMin + mSizeMax) * 0.5;
		float tau = max(mTau * clamp(size / max(sizeMid, 1e-4), 0.35, 2.8), 1e-4);
		float k = exp(-dt / tau);
		vec2 g = vec2(0.0, -grav) * tau;
		vec2 u = vel;
		vel = g + (u - g) * k;
		vel += (vec2(H(i, seed), H(seed, i + 5.0)) - 0.5) * mTurb * vec2(1.0 / aspect, 1.0) * sqrt(dt) * 4.0;
		pos += g * dt + (u - g) * tau * (1.0 - k);

		// The moving body, only for pieces at its depth.
		if (mCollide > 0.0 && (1.0 - life) * mLife > 0.08 && abs(z) < 0.28) {
			vec4 F = texture(fieldTex, pos);
			if (F.r > 0.5) {
				vec2 gn = wideGradient(pos);
				vec2 gP = vec2(gn.x / aspect, gn.y);
				float gl = length(gP);
				if (gl > 1e-6) {
					vec2 nrm = -gP / gl;
					vec2 vP = vec2(vel.x * aspect, vel.y);
					vec2 bP = texture(physTex, pos).rg * 1.6;
					bP.x *= aspect;
					vec2 vr = vP - bP;
					float vn = dot(vr, nrm);
					if (vn < 0.0) {
						vec2 vt = vr - vn * nrm;
						float r = mRest * mCollide;
						float fr = mFric * mCollide;
						vr = -r * vn * nrm + vt * (1.0 - fr);
						spin += (vt.x * nrm.y - vt.y * nrm.x) * 40.0 * fr;
						tiltSpeed += abs(vn) * 6.0 * fr;
						vel = vec2((bP + vr).x / aspect, (bP + vr).y);
					}
					float pen = max((F.g - 0.5) * 0.03, 0.0) + 0.004;
					pos += vec2(nrm.x / aspect, nrm.y) * pen * mCollide;
				}
			}
		}

		// Floor.
		if (mFloor > 0.5 && mCollide > 0.0 && grav > 0.05) {
			float fy = 0.03 + size * 0.5;
			if (pos.y < fy) {
				pos.y = fy;
				if (vel.y < 0.0) {
					vel.y = -vel.y * mRest;
					if (vel.y < 0.06) vel.y = 0.0;
					vel.x *= 1.0 - mFric * 0.7;
					spin *= 0.4;
					tiltSpeed *= 0.3;
				}
				vel.x *= exp(-dt * 6.0 * mFric);
				tilt = mix(tilt, floor(tilt / 3.14159 + 0.5) * 3.14159, 0.25);
			}
		}

		// Side walls.
		if (mCollide > 0.0) {
			if (pos.x < 0.0 && vel.x < 0.0) {
				pos.x = 0.0;
				vel.x = -vel.x * mRest;
			}
			if (pos.x > 1.0 && vel.x > 0.0) {
				pos.x = 1.0;
				vel.x = -vel.x * mRest;
			}
		}

		// Depth and rotation.
		vz *= k;
		z = clamp(z + vz * dt, -1.1, 3.0);
		angle += spin * dt;
		spin *= exp(-dt / 1.5);
		tilt += tiltSpeed * dt;
		tiltSpeed *= exp(-dt / 2.0);

		life -= dt / max(mLife * lifeS, 1e-3);
		if (pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35) life = 0.0;
	} else if (H(i, seed) < min(amount * 0.6 * mSpawn, 0.95)) {
		bool dripAllowed = H(i + 3.0, 2.3 * seed) <= 0.25;
		for (int kc = 0; kc < 24; ++kc) {
			float k = float(kc);
			vec2 c = vec2(H(1.37 * i + k, 1.1 * seed), H(2.11 * k + i, 1.7 * seed + 3.0));
			vec2 bv = texture(physTex, c).rg * 1.6;
			float spd = length(bv * vec2(aspect, 1.0));
			float edge = 1.0 - abs(texture(fieldTex, c).b - 0.5) * 2.0;
			float mot = useMotion > 0.5 ? texture(motionTex, c).r : 1.0;
			if (edge < 0.35 || mot < 0.3 || texture(fxTex, c).a < 0.6) continue;
			vec2 gn = wideGradient(c);
			float gl = length(gn);
			vec2 nout = gl > 1e-5 ? -gn / gl : vec2(0.0);
			bool drip = mDrip > 0.0 && nout.y < -0.55 && spd < 0.15;
			if (spd < 0.15 && !drip) continue;
			if (drip && !dripAllowed) continue;

			vec4 hh = vec4(H(i, seed + 7.0), H(i + 9.0, seed), H(seed, 3.0 * i), H(0.7 * seed, i + 11.0));
			float strong = smoothstep(0.15, 1.2, spd);
			vec2 inherit = bv * mInherit * inertia;
			pos = c;
			if (drip) {
				vel = vec2(0.0, -0.05);
			} else {
				vel = inherit + nout * (mPop * (0.6 + 0.8 * hh.z) * (0.5 + strong)) * vec2(1.0 / aspect, 1.0) * inertia
					+ (hh.xy - 0.5) * vec2(0.14 / aspect, 0.14) * (0.5 + strong);
			}
			z = 0.0;
			vz = drip ? 0.0 : (hh.w - 0.5) * 2.0 * (1.8 * mPop + 0.15) * (0.4 + strong) * inertia;
			life = 1.0;
			grav = (mG >= 0.0 && mG < 0.5) ? 0.02 + 0.12 * hh.x : mG * (0.8 + 0.4 * hh.x);
			angle = 0.0;
			spin = (hh.y - 0.5) * 2.0 * mSpin * (0.5 + strong);
			tilt = 0.0;
			tiltSpeed = (hh.z - 0.5) * 2.0 * (1.2 * mSpin + 0.4) * (0.4 + strong);

			float sMid = (mSizeMin + mSizeMax) * 0.5;
			float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
			size = mix(sMid, target, strong * abs(mSizeBy)) * (0.65 + 0.7 * hh.z);
			size *= exp((hh.w - 0.5) * 1.9);
			size = clamp(size, 0.4 * mSizeMin, 2.0 * mSizeMax);
			float massK = clamp(size / max(sMid, 1e-4), 0.4, 2.5);
			if (!drip) vel = (vel - inherit) / sqrt(massK) + inherit * (0.7 + 0.6 * fract(5.3 * hh.y));

			lifeS = 0.6 + 0.8 * fract(7.31 * hh.x + hh.w);
			pseed = 97.0 * hh.x;
			spawned = 1.0;
			break;
		}
	}

	vec4 R0 = vec4(pos, vel);
	vec4 R1 = vec4(max(life, 0.0), grav, angle, spin);
	vec4 R2 = vec4(size, pseed, spawned, lifeS);
	vec4 R3 = vec4(z, vz, tilt, tiltSpeed);
	// Whatever went wrong in the step, nothing that is not finite is stored.
	if (!(sane(R0) && sane(R1) && sane(R2) && sane(R3))) {
		R0 = vec4(0.0);
		R1 = vec4(0.0);
		R2 = vec4(0.0, 0.0, 0.0, 1.0);
		R3 = vec4(0.0);
	}
	int st = int(stage + 0.5);
	fragColor = st == 0 ? R0 : st == 1 ? R1 : st == 2 ? R2 : R3;
}
