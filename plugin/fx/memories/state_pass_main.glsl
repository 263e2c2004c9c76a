
// State pass: the effect's fxState at the frame uv; memory values are never negative.
void main()
{
	fragColor = clamp(fxState(i_uv / maxUV), 0.0, 65000.0);
}
