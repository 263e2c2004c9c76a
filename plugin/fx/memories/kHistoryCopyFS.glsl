#version 410 core
// Echo capture: a straight copy of the premultiplied input, resampled
// bilinearly to the echo size.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
void main()
{
	fragColor = texture(inputTexture, uv * maxUV);
}
