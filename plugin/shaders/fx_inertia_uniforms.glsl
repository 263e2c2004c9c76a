uniform sampler2D inertiaField;
uniform float fxInertiaPre;
