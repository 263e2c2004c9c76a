
// Lays a premultiplied overlay onto a straight colour plus alpha, in place.
void hudOver(inout vec3 col, inout float alpha, vec4 hud)
{
	float na = hud.a + alpha * (1.0 - hud.a);
	if (na > 1e-4) col = (hud.rgb + col * alpha * (1.0 - hud.a)) / na;
	alpha = na;
}
