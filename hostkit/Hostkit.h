// The hosting library in one include: load an FFGL plugin, read its
// catalogue, make instances and drive frames on a headless GL context.
#pragma once

#include "Catalogue.h"
#include "EffectPlugin.h"
#include "FrameAdapter.h"
#include "FFValues.h"
#include "GLContext.h"
#include "GLObjects.h"
#include "GLStateSnapshot.h"
#include "HostTextures.h"
#include "Instance.h"
#include "PluginLibrary.h"
#include "PluginLog.h"
