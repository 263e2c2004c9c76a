#version 410 core
// Copies a same-sized texture upside down (OBS keeps the top row at GL row 0,
// the plugin the bottom row) and converts its alpha: mode 0 straight to
// premultiplied (into the plugin), mode 1 premultiplied to straight (back to
// OBS; no alpha, no colour).
uniform sampler2D source;
uniform int mode;
out vec4 fragColour;

// texture() at texel centres, not texelFetch: Mesa's texelFetch decodes an
// sRGB texture even when its sRGB decode is switched to skip.

void main() {
  ivec2 size = textureSize(source, 0);
  ivec2 texel = ivec2(gl_FragCoord.xy);
  vec4 c = texture(source, (vec2(texel.x, size.y - 1 - texel.y) + 0.5) / vec2(size));
  if (mode == 0) {
    c.rgb *= c.a;
  } else {
    c.rgb = c.a > 0.0 ? clamp(c.rgb / c.a, 0.0, 1.0) : vec3(0.0);
  }
  fragColour = c;
}
