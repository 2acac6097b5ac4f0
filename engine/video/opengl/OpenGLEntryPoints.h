#pragma once

#include "core/Types.h"
#include "video/opengl/OpenGLHeaders.h"

namespace qen {

class IOpenGLContextOwner;

// The OpenGL entry points beyond version 1.1 that the driver calls, in groups
// that stand or fall together: a group is loaded only when its extension is
// offered, and one missing entry point leaves the whole group null (with one
// log line), so callers test the group, never a single pointer.
struct SOpenGLEntryPoints {
    // GL_ARB_multitexture.
    struct SMultitexture {
        PFNGLACTIVETEXTUREARBPROC activeTexture = nullptr;
        PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTexture = nullptr;
    };

    // GL_ARB_point_parameters.
    struct SPointParameters {
        PFNGLPOINTPARAMETERFARBPROC pointParameterf = nullptr;
        PFNGLPOINTPARAMETERFVARBPROC pointParameterfv = nullptr;
    };

    // GL_EXT_framebuffer_object.
    struct SFramebuffers {
        PFNGLGENFRAMEBUFFERSEXTPROC genFramebuffers = nullptr;
        PFNGLBINDFRAMEBUFFEREXTPROC bindFramebuffer = nullptr;
        PFNGLDELETEFRAMEBUFFERSEXTPROC deleteFramebuffers = nullptr;
        PFNGLFRAMEBUFFERTEXTURE2DEXTPROC framebufferTexture2D = nullptr;
        PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC checkFramebufferStatus = nullptr;
        PFNGLGENRENDERBUFFERSEXTPROC genRenderbuffers = nullptr;
        PFNGLBINDRENDERBUFFEREXTPROC bindRenderbuffer = nullptr;
        PFNGLDELETERENDERBUFFERSEXTPROC deleteRenderbuffers = nullptr;
        PFNGLRENDERBUFFERSTORAGEEXTPROC renderbufferStorage = nullptr;
        PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC framebufferRenderbuffer = nullptr;
    };

    // GL_ARB_vertex_program and GL_ARB_fragment_program (the same calls).
    struct SAssemblyPrograms {
        PFNGLGENPROGRAMSARBPROC genPrograms = nullptr;
        PFNGLBINDPROGRAMARBPROC bindProgram = nullptr;
        PFNGLPROGRAMSTRINGARBPROC programString = nullptr;
        PFNGLDELETEPROGRAMSARBPROC deletePrograms = nullptr;
        PFNGLPROGRAMLOCALPARAMETER4FVARBPROC programLocalParameter4fv = nullptr;
    };

    // GL_ARB_shader_objects, the GLSL program objects and their uniforms.
    struct SShaderObjects {
        PFNGLCREATEPROGRAMOBJECTARBPROC createProgramObject = nullptr;
        PFNGLCREATESHADEROBJECTARBPROC createShaderObject = nullptr;
        PFNGLSHADERSOURCEARBPROC shaderSource = nullptr;
        PFNGLCOMPILESHADERARBPROC compileShader = nullptr;
        PFNGLGETOBJECTPARAMETERIVARBPROC getObjectParameteriv = nullptr;
        PFNGLGETINFOLOGARBPROC getInfoLog = nullptr;
        PFNGLATTACHOBJECTARBPROC attachObject = nullptr;
        PFNGLLINKPROGRAMARBPROC linkProgram = nullptr;
        PFNGLUSEPROGRAMOBJECTARBPROC useProgramObject = nullptr;
        PFNGLDELETEOBJECTARBPROC deleteObject = nullptr;
        PFNGLGETACTIVEUNIFORMARBPROC getActiveUniform = nullptr;
        PFNGLGETUNIFORMLOCATIONARBPROC getUniformLocation = nullptr;
        PFNGLUNIFORM1FVARBPROC uniform1fv = nullptr;
        PFNGLUNIFORM2FVARBPROC uniform2fv = nullptr;
        PFNGLUNIFORM3FVARBPROC uniform3fv = nullptr;
        PFNGLUNIFORM4FVARBPROC uniform4fv = nullptr;
        PFNGLUNIFORMMATRIX2FVARBPROC uniformMatrix2fv = nullptr;
        PFNGLUNIFORMMATRIX3FVARBPROC uniformMatrix3fv = nullptr;
        PFNGLUNIFORMMATRIX4FVARBPROC uniformMatrix4fv = nullptr;
        PFNGLUNIFORM1IVARBPROC uniform1iv = nullptr;
    };

    // Each loads its group through the owner and answers whether every entry
    // point was found; when one is missing it logs which and what is lost, and
    // the group stays null.
    bool loadMultitexture(IOpenGLContextOwner* owner);
    bool loadPointParameters(IOpenGLContextOwner* owner);
    bool loadFramebuffers(IOpenGLContextOwner* owner);
    bool loadAssemblyPrograms(IOpenGLContextOwner* owner);
    bool loadShaderObjects(IOpenGLContextOwner* owner);

    SMultitexture multitexture;
    SPointParameters pointParameters;
    SFramebuffers framebuffers;
    SAssemblyPrograms assemblyPrograms;
    SShaderObjects shaderObjects;
};

} // namespace qen
