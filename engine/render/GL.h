#pragma once

// The one include for GL calls: OpenGL ES 2.0 only, whatever newer context the driver hands back.
#include <GLES2/gl2.h>
