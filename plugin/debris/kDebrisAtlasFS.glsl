#version 410 core
// Debris atlas: 12 x 8 tiles of 32 x 32 texels, tile (i mod 12, i div 12) for
// piece i. A piece born this frame gets the square of the effect's image
// around its birth point (side 2 x size); every other tile is copied.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;
uniform sampler2D prevAtlas;
uniform sampler2D s0Tex;
uniform sampler2D s2Tex;
uniform float aspect;

void main()
{
	vec2 t = floor(uv * vec2(12.0, 8.0));
	int piece = int(12.0 * t.y + t.x);
	vec4 S2 = texelFetch(s2Tex, ivec2(piece, 0), 0);
	if (S2.z < 0.5) {
		fragColor = texture(prevAtlas, uv);
		return;
	}
	vec2 loc = fract(uv * vec2(12.0, 8.0)) * 2.0 - 1.0;
	vec2 c = texelFetch(s0Tex, ivec2(piece, 0), 0).xy;
	fragColor = texture(fxTex, c + loc * S2.x * vec2(1.0 / aspect, 1.0));
}
