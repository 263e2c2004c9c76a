
// Rec. 601 luma: the one set of weights behind every luma the programs take.
const vec3 kLumaWeights = vec3(0.299, 0.587, 0.114);
float luma(vec3 c) { return dot(c, kLumaWeights); }
