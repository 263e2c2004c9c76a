#version 410 core
// Mask field: 2 x 2 supersampled coverage in r, premultiplied Rec. 601 luma in a.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;
uniform float lumaKey;

void main()
{
	vec2 o = fieldTexel * 0.25;
	vec2 taps[4] = vec2[4](vec2(-o.x, -o.y), vec2(o.x, -o.y), vec2(-o.x, o.y), vec2(o.x, o.y));
	int mode = int(maskMode + 0.5);
	float m = 0.0;
	float l = 0.0;
	for (int i = 0; i < 4; ++i) {
		vec4 c = texture(inputTexture, clamp(uv + taps[i], 0.0, 1.0) * maxUV);
		vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
		float y = luma(s);
		float mm = c.a;
		if (mode == 1) {
			mm = smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) * step(1e-4, c.a);
		} else if (mode == 2) {
			mm = 1.0;
		}
		m += mm;
		l += y * c.a;
	}
	fragColor = vec4(m * 0.25, 0.0, 0.0, l * 0.25);
}
