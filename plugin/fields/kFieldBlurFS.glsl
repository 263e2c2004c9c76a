#version 410 core
// Separable blurs of the mask: a small Gaussian (sigma 2 texels) into g and a
// wide one (15 taps at a 3-texel stride) into b. The horizontal pass blurs r
// into both; the vertical pass finishes g and b. r and a pass through.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D src;
uniform vec2 dir;
uniform float passIndex;

void main()
{
	vec4 c = texture(src, uv);
	bool horizontal = passIndex < 0.5;

	float small = 0.0;
	float smallWeight = 0.0;
	for (int i = -4; i <= 4; ++i) {
		float w = exp(-float(i * i) / 8.0);
		vec4 t = texture(src, uv + dir * float(i));
		small += (horizontal ? t.r : t.g) * w;
		smallWeight += w;
	}

	float large = 0.0;
	float largeWeight = 0.0;
	for (int i = -7; i <= 7; ++i) {
		float w = exp(-float(i * i) / 32.0);
		vec4 t = texture(src, uv + dir * float(i) * 3.0);
		large += (horizontal ? t.r : t.b) * w;
		largeWeight += w;
	}

	fragColor = vec4(c.r, small / smallWeight, large / largeWeight, c.a);
}
