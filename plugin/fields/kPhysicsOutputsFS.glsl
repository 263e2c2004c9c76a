
// Both outputs in one draw: the spring target (0) and the physics field (1).
layout(location = 0) out vec4 springOut;
layout(location = 1) out vec4 physOut;

void main()
{
	physicsStep(springOut, physOut);
}
