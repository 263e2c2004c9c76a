// One place that pulls in the GL entry points (loaded by GLEW at run time).
#pragma once
#include <GL/glew.h>
