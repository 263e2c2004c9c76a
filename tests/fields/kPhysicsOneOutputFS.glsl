
// One output per draw, chosen by `stage`: the straightforward form the
// plugin's single draw with two outputs must equal bit for bit.
out vec4 fragColor;
uniform float stage;

void main()
{
	vec4 springState;
	vec4 physics;
	physicsStep(springState, physics);
	fragColor = stage < 0.5 ? springState : physics;
}
