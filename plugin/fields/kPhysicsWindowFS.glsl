
// The physics window's terms from the terms target (kPhysicsTermsFS), whose
// texel k is field texel k - kTermsMargin: one bilinear read per window tap
// instead of six of the signal.
uniform sampler2D termsTex;

const float kTermsMargin = 4.0;

vec3 windowTerms(int i, int j)
{
	vec2 termsTexel = 1.0 / vec2(textureSize(termsTex, 0));
	vec2 termsUV = (uv * vec2(textureSize(fieldTex, 0)) + kTermsMargin) * termsTexel;
	return texture(termsTex, termsUV + vec2(float(i), float(j)) * termsTexel * 1.5).xyz;
}
