/*
 * Answers lookups about the built-in material types from one constant table indexed by type
 * number, behind a range check that both lookups share.
 */
#include "video/MaterialType.h"

namespace qen {

namespace {

// A row left out of the table still compiles and leaves a null name at the end, and a row in the
// wrong place shifts the types after it, so table and enum must change together.
struct SMaterialTypeRow {
    const char* name;
    bool openGL;
};

// Indexed by MaterialType; the order is the drivers' renderer table order.
const SMaterialTypeRow MaterialTypeRows[BuiltInMaterialTypeCount] = {
    {"solid", true},
    {"solid_2layer", true},
    {"lightmap", false},
    {"lightmap_add", false},
    {"lightmap_m2", false},
    {"lightmap_m4", false},
    {"lightmap_light", false},
    {"lightmap_light_m2", false},
    {"lightmap_light_m4", false},
    {"detail_map", true},
    {"sphere_map", true},
    {"reflection_2layer", true},
    {"trans_add", true},
    {"trans_alphach", true},
    {"trans_alphach_ref", true},
    {"trans_vertex_alpha", true},
    {"trans_reflection_2layer", true},
    {"normalmap_solid", false},
    {"normalmap_trans_add", false},
    {"normalmap_trans_vertexalpha", false},
    {"parallaxmap_solid", false},
    {"parallaxmap_trans_add", false},
    {"parallaxmap_trans_vertexalpha", false},
    {"onetexture_blend", true},
    {"sprite_color_modulate", true},
    {"sprite_color_add", true},
    {"sprite_2t_alpha_modulate_color_modulate", true},
    {"sprite_2t_alpha_modulate_color_add", false},
    {"sprite_2t_alpha_modulate_color2", false},
};

// The id is signed, so -1 is turned away as well as 29, the first id past the table.
bool isBuiltIn(s32 type) { return type >= 0 && type < BuiltInMaterialTypeCount; }

} // namespace

const char* getBuiltInMaterialTypeName(s32 type) { return isBuiltIn(type) ? MaterialTypeRows[type].name : nullptr; }

// The range check has to come first, as it guards the table read; ids of run-time shader materials
// therefore give false.
bool hasOpenGLMaterialRenderer(s32 type) { return isBuiltIn(type) && MaterialTypeRows[type].openGL; }

} // namespace qen
