#pragma once

#include "core/Types.h"

namespace qen {

// The built-in material types. A material's type is the index of the driver's
// material renderer that draws it; shader materials created at run time take
// the ids after BuiltInMaterialTypeCount, which is why materials hold the type
// as a plain s32.
enum MaterialType : s32 {
    EMT_SOLID = 0,
    EMT_SOLID_2LAYER = 1,
    EMT_LIGHTMAP = 2,
    EMT_LIGHTMAP_ADD = 3,
    EMT_LIGHTMAP_M2 = 4,
    EMT_LIGHTMAP_M4 = 5,
    EMT_LIGHTMAP_LIGHT = 6,
    EMT_LIGHTMAP_LIGHT_M2 = 7,
    EMT_LIGHTMAP_LIGHT_M4 = 8,
    EMT_DETAIL_MAP = 9,
    EMT_SPHERE_MAP = 10,
    EMT_REFLECTION_2LAYER = 11,
    EMT_TRANS_ADD = 12,
    EMT_TRANS_ALPHA_CHANNEL = 13,
    EMT_TRANS_ALPHA_CHANNEL_REF = 14,
    EMT_TRANS_VERTEX_ALPHA = 15,
    EMT_TRANS_REFLECTION_2LAYER = 16,
    EMT_NORMAL_MAP_SOLID = 17,
    EMT_NORMAL_MAP_TRANS_ADD = 18,
    EMT_NORMAL_MAP_TRANS_VERTEX_ALPHA = 19,
    EMT_PARALLAX_MAP_SOLID = 20,
    EMT_PARALLAX_MAP_TRANS_ADD = 21,
    EMT_PARALLAX_MAP_TRANS_VERTEX_ALPHA = 22,
    EMT_ONETEXTURE_BLEND = 23,
    EMT_SPRITE_COLOR_MODULATE = 24,
    EMT_SPRITE_COLOR_ADD = 25,
    EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE = 26,
    EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_ADD = 27,
    EMT_SPRITE_2T_ALPHA_MODULATE_COLOR2 = 28,
};

constexpr s32 BuiltInMaterialTypeCount = 29;

// The name a renderer registered without one takes ("solid", "trans_add" ...);
// null for ids outside the built-in table.
const char* getBuiltInMaterialTypeName(s32 type);

// True for the built-in types the OpenGL driver has a renderer for; the others
// must not be drawn with it.
bool hasOpenGLMaterialRenderer(s32 type);

} // namespace qen
